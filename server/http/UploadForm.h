#pragma once
// The fields of one posted form, taken part by part as the HTTP library
// parses the multipart body: only the fields the form names, each at most
// once and at most its size, and every required one. The first fault stops
// the reading (the calls return false) and is kept. One per request; not
// shared between threads.
#include <cstddef>
#include <map>
#include <span>
#include <string>

struct FormField {
    const char* name;
    std::size_t maxBytes;
    bool bRequired;
};

enum class FormFault {
    None,
    UnknownField,
    RepeatedField,
    FieldTooLarge,
    MissingField,
    Unreadable, // the body could not be read or parsed as a form
};

class UploadForm {
public:
    explicit UploadForm(std::span<const FormField> fields_) : fields(fields_) {}

    // A part named name begins; false when the form has no such field or
    // already has it.
    bool beginPart(const std::string& name);
    // Bytes of the current part; false when they take it past its size.
    bool addData(const char* data, std::size_t length);
    // After the body: bReadOk is the library's word on it. Then every
    // required field must be there. Returns the fault, None when the form
    // is whole.
    FormFault finish(bool bReadOk);

    FormFault fault() const { return firstFault; }
    // The field's bytes, or null when the form did not carry it.
    const std::string* value(const std::string& name) const;
    // The field the fault concerns (empty for Unreadable).
    const std::string& faultField() const { return faultName; }

    static const char* faultWord(FormFault fault);

private:
    bool fail(FormFault fault, const std::string& name);

    std::span<const FormField> fields;
    std::map<std::string, std::string> values;
    const FormField* current = nullptr;
    std::string* currentValue = nullptr;
    FormFault firstFault = FormFault::None;
    std::string faultName;
};
