#pragma once
// A multipart/form-data body read as it arrives, in pieces of any size:
// each part's name (from its Content-Disposition) goes to the form's
// beginPart and its bytes to addData, so that the form's caps bound what is
// kept. Anything that is not a well-formed form (no boundary, a part's
// headers over PART_HEADERS_MAX, a part without a name, bytes cut short
// before the closing boundary) makes feed or finish return false. One per
// body; not shared between threads.
#include <cstddef>
#include <string>
#include <string_view>

class UploadForm;

class MultipartReader {
public:
    static constexpr std::size_t PART_HEADERS_MAX = 2048;

    // contentType: the request's Content-Type header.
    MultipartReader(const std::string& contentType, UploadForm& form);

    // False when the Content-Type names no multipart form with a boundary.
    bool valid() const { return !boundary.empty(); }
    // The next bytes of the body; false at the first fault (of the framing
    // or of the form), and from then on.
    bool feed(const char* data, std::size_t length);
    // After the last byte: true when the closing boundary was read.
    bool finish() const { return state == State::Done; }

    // The boundary a Content-Type names, empty when none.
    static std::string boundaryOf(const std::string& contentType);

private:
    enum class State { Preamble, AfterBoundary, Headers, Data, Done, Failed };
    bool step();
    bool fail();
    bool beginPart(std::string_view headers);

    UploadForm& form;
    std::string boundary;  // "--" + the boundary
    std::string delimiter; // "\r\n--" + the boundary
    std::string pending;   // bytes not yet taken
    State state = State::Preamble;
};
