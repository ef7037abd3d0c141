#pragma once
// The registry of loaded resources (textures, skins, sounds, music streams,
// fonts) by name, and of names by resource. It never owns a resource: the
// front end's resource holder does, and entries are never removed, so an
// entry may outlive its resource after the holder is gone. Main thread only.
#include <string>
#include <unordered_map>

struct ClassInfo;
class QelBase;

class ResourceManager {
public:
    ResourceManager();
    virtual const ClassInfo* getClassInfo() const;
    virtual ~ResourceManager();

    // A name already registered is fatal, even for the same object. An object
    // registered twice keeps its first name.
    void addResource(const std::string& name, QelBase* object);
    // The object registered under name; a missing name is fatal when
    // bRequired, null otherwise.
    QelBase* find(const std::string& name, bool bRequired);
    // The name under which object was first registered, or "".
    std::string getName(const QelBase* object) const;

    std::unordered_map<std::string, QelBase*> byName;
    std::unordered_map<const QelBase*, std::string> byObject;
    int count = 0;
};
