// The score server's streaming reader of multipart forms over arbitrary
// bytes, fed to a form with small fields. The first byte picks the size of
// the pieces the body arrives in; the rest is the body, under a fixed
// boundary. Whatever the bytes, a field never holds more than its size, a
// fault stops the reading for good, and the outcome (whole or not, the
// fault, every field's bytes) is the same as when the body arrives whole.
#include "server/http/MultipartReader.h"
#include "server/http/UploadForm.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

const FormField FIELDS[] = {{"a", 16, true}, {"b", 64, false}};

struct Outcome {
    bool bFed = false;
    bool bWhole = false;
    FormFault fault = FormFault::None;
    std::string a;
    std::string b;
    bool bHasA = false;
    bool bHasB = false;
};

Outcome read(const std::string& body, std::size_t piece) {
    UploadForm form(FIELDS);
    MultipartReader reader("multipart/form-data; boundary=XyZ", form);
    require(reader.valid());
    Outcome outcome;
    outcome.bFed = true;
    for (std::size_t at = 0; at < body.size(); at += piece) {
        const bool bOk = reader.feed(body.data() + at, std::min(piece, body.size() - at));
        if (!outcome.bFed)
            require(!bOk); // once failed, always failed
        outcome.bFed = outcome.bFed && bOk;
    }
    outcome.bWhole = reader.finish();
    outcome.fault = form.finish(outcome.bFed && outcome.bWhole);
    for (const FormField& field : FIELDS)
        if (const std::string* value = form.value(field.name))
            require(value->size() <= field.maxBytes);
    if (const std::string* value = form.value("a")) {
        outcome.a = *value;
        outcome.bHasA = true;
    }
    if (const std::string* value = form.value("b")) {
        outcome.b = *value;
        outcome.bHasB = true;
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const Outcome pieces = read(body, piece);
    const Outcome whole = read(body, body.size() + 1);
    require(pieces.bFed == whole.bFed && pieces.bWhole == whole.bWhole && pieces.fault == whole.fault);
    require(pieces.bHasA == whole.bHasA && pieces.bHasB == whole.bHasB);
    // A fault can cut a field's bytes at a different place; a whole form cannot.
    if (whole.fault == FormFault::None)
        require(pieces.a == whole.a && pieces.b == whole.b);
    return 0;
}
