/*
 * Collects a form's fields against a fixed list of names and sizes: beginPart opens a field,
 * addData fills it, and finish is called once after the body. The first fault sticks, and later
 * calls take nothing more.
 */
#include "server/http/UploadForm.h"

namespace {

struct FaultRow {
    FormFault fault;
    const char* word;
};
constexpr FaultRow FAULTS[] = {
    {FormFault::None, "none"},
    {FormFault::UnknownField, "unknown-field"},
    {FormFault::RepeatedField, "repeated-field"},
    {FormFault::FieldTooLarge, "field-too-large"},
    {FormFault::MissingField, "missing-field"},
    {FormFault::Unreadable, "unreadable-form"},
};

} // namespace

bool UploadForm::fail(FormFault fault, const std::string& name) {
    if (firstFault == FormFault::None) {
        firstFault = fault;
        faultName = name;
    }
    current = nullptr;
    currentValue = nullptr;
    return false;
}

bool UploadForm::beginPart(const std::string& name) {
    if (firstFault != FormFault::None)
        return false;
    const FormField* field = nullptr;
    for (const FormField& f : fields)
        if (name == f.name)
            field = &f;
    if (field == nullptr)
        return fail(FormFault::UnknownField, name);
    // The entry is made when the part begins, so an empty field still counts as present in finish
    // and a second part of that name is caught.
    auto [at, bNew] = values.try_emplace(name);
    if (!bNew)
        return fail(FormFault::RepeatedField, name);
    current = field;
    // Map nodes do not move, so this pointer outlasts later insertions.
    currentValue = &at->second;
    return true;
}

bool UploadForm::addData(const char* data, std::size_t length) {
    if (firstFault != FormFault::None)
        return false;
    if (current == nullptr)
        return fail(FormFault::Unreadable, "");
    // Subtracting avoids a sum that could overflow, and the stored size never passes maxBytes.
    // With a maximum of 64 and 60 held, 4 more bytes fit and 5 fail.
    if (length > current->maxBytes - currentValue->size())
        return fail(FormFault::FieldTooLarge, current->name);
    currentValue->append(data, length);
    return true;
}

FormFault UploadForm::finish(bool bReadOk) {
    if (firstFault != FormFault::None)
        return firstFault;
    if (!bReadOk) {
        fail(FormFault::Unreadable, "");
        return firstFault;
    }
    for (const FormField& f : fields)
        if (f.bRequired && values.find(f.name) == values.end()) {
            fail(FormFault::MissingField, f.name);
            return firstFault;
        }
    return FormFault::None;
}

const std::string* UploadForm::value(const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
}

const char* UploadForm::faultWord(FormFault fault) {
    for (const FaultRow& row : FAULTS)
        if (row.fault == fault)
            return row.word;
    return "unknown";
}
