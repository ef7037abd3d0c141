#pragma once
// The class record: one static ClassInfo per registered engine class, built
// by a static initialiser before main runs. It carries the class name (also
// the configuration section and the leak-report text), a 32-bit hash of the
// name, the index in the sorted registry, an optional factory and the record
// of the parent class. Records link themselves into ClassRegistry as they are
// constructed; a record may name a parent whose initialiser has not run yet,
// since it only keeps the parent's address. Records are never copied and never
// unlinked. Main thread only.
#include <cstdint>
#include <new>
#include <string>

struct ClassInfo {
    // Makes a new default-constructed object of the class, or null when memory
    // runs out. The caller knows the class and casts the result back to it.
    using Factory = void* (*)();

    // Links the record in front of the registry's list. A record passed as its
    // own parent is a root (its parent becomes null). The index stays -1
    // until the registry is sorted.
    ClassInfo(std::string name, std::uint32_t hash, Factory factory, ClassInfo* parent);
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;
    // Releases the name only; the record stays in the registration list.
    virtual ~ClassInfo();

    // A copy of the name.
    std::string getName() const;
    // True when base is this record or one of its ancestors.
    bool isKindOf(const ClassInfo* base) const;

    // The name hash: h = h * 33 + byte (the byte read as signed 8-bit), in
    // wrapping unsigned 32-bit arithmetic, from 0.
    static constexpr std::uint32_t hashName(const char* name) {
        std::uint32_t h = 0;
        for (const char* p = name; *p; ++p)
            h = h * 33u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p)));
        return h;
    }
    // The hash a record carries: for a name made of '_' and eight lower-case
    // hexadecimal digits, the number those digits spell; otherwise hashName.
    static constexpr std::uint32_t hashFor(const char* name) {
        if (name[0] != '_')
            return hashName(name);
        std::uint32_t value = 0;
        for (int i = 1; i <= 8; ++i) {
            char c = name[i];
            std::uint32_t digit;
            if (c >= '0' && c <= '9')
                digit = static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<std::uint32_t>(c - 'a' + 10);
            else
                return hashName(name);
            value = value * 16u + digit;
        }
        return name[9] == '\0' ? value : hashName(name);
    }

    std::string name;
    std::uint32_t hash = 0;
    std::int32_t index = -1;
    Factory factory = nullptr;
    ClassInfo* next = nullptr;
    ClassInfo* parent = nullptr;
};

// The usual factory: a new default-constructed T, or null when memory runs out.
template <class T>
void* classFactory() {
    return new (std::nothrow) T();
}

// Registration. In the class body declare the virtual
//     const ClassInfo* getClassInfo() const override;   (or virtual, in a root)
// and in the class's .cpp file write one of these at namespace scope. Each
// defines the record qelClassInfo_<Class> and Class::getClassInfo. The parent
// is named by its C++ class; its record may live in any file.
//   QEL_REGISTER_CLASS(Context, QelBase, classFactory<Context>)
//   QEL_REGISTER_ROOT_CLASS(Logger, nullptr)
//   QEL_REGISTER_CLASS_NAMED(RPCAddChild, "_02468b57", RPC, classFactory<RPCAddChild>)
// QEL_CLASS_INFO(Class) is the record itself, for isKindOf tests; declare it
// first with QEL_DECLARE_CLASS_INFO(Class) where the class's .cpp is not the
// file at hand.
#define QEL_DECLARE_CLASS_INFO(Class) extern ClassInfo qelClassInfo_##Class
#define QEL_CLASS_INFO(Class) (qelClassInfo_##Class)

#define QEL_REGISTER_CLASS_NAMED(Class, recordName, Parent, factory)                                    \
    QEL_DECLARE_CLASS_INFO(Parent);                                                                     \
    ClassInfo qelClassInfo_##Class(recordName, ClassInfo::hashFor(recordName), factory,                 \
                                   &qelClassInfo_##Parent);                                             \
    const ClassInfo* Class::getClassInfo() const { return &qelClassInfo_##Class; }

#define QEL_REGISTER_CLASS(Class, Parent, factory) QEL_REGISTER_CLASS_NAMED(Class, #Class, Parent, factory)

#define QEL_REGISTER_ROOT_CLASS(Class, factory)                                                         \
    QEL_DECLARE_CLASS_INFO(Class);                                                                      \
    ClassInfo qelClassInfo_##Class(#Class, ClassInfo::hashFor(#Class), factory, &qelClassInfo_##Class); \
    const ClassInfo* Class::getClassInfo() const { return &qelClassInfo_##Class; }
