/*
 * Parses a form body with a state machine over pending, the bytes received but not yet used. feed
 * appends a piece and runs step until it can get no further; step goes from the preamble through
 * boundary, headers and data, then back to the boundary after each part, erasing what it has used.
 * Names and data go straight to the form, whose refusal ends the parse just as a framing fault
 * does. Done and Failed are final.
 */
#include "server/http/MultipartReader.h"

#include "server/http/UploadForm.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The value of parameter key in a header's value (name="x" or name=x).
bool parameter(std::string_view value, std::string_view key, std::string& out) {
    // Whatever stands before the first semicolon is skipped. Names are lowered before the
    // comparison, so key must be given in lower case. In form-data; name="a;b" the quotes keep the
    // semicolon in the value, and at then moves past the closing quote.
    std::size_t at = 0;
    while (at < value.size()) {
        const std::size_t semi = value.find(';', at);
        if (semi == std::string_view::npos)
            return false;
        at = semi + 1;
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t'))
            ++at;
        const std::size_t equals = value.find('=', at);
        if (equals == std::string_view::npos)
            return false;
        const std::string name = lower(value.substr(at, equals - at));
        std::size_t start = equals + 1;
        std::string text;
        if (start < value.size() && value[start] == '"') {
            const std::size_t close = value.find('"', start + 1);
            if (close == std::string_view::npos)
                return false;
            text = std::string(value.substr(start + 1, close - start - 1));
            at = close + 1;
        } else {
            const std::size_t end = std::min(value.find(';', start), value.size());
            text = std::string(value.substr(start, end - start));
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
                text.pop_back();
            at = end;
        }
        if (name == key) {
            out = text;
            return true;
        }
    }
    return false;
}

} // namespace

std::string MultipartReader::boundaryOf(const std::string& contentType) {
    const std::size_t semi = contentType.find(';');
    // Only the media type is lowered; the boundary keeps its case, since it has to match the body
    // byte for byte.
    std::string type = lower(contentType.substr(0, semi));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
        type.pop_back();
    std::string boundary;
    if (type != "multipart/form-data" || !parameter(contentType, "boundary", boundary))
        return "";
    // RFC 2046: 1 to 70 characters.
    if (boundary.empty() || boundary.size() > 70)
        return "";
    return boundary;
}

MultipartReader::MultipartReader(const std::string& contentType, UploadForm& form_) : form(form_) {
    const std::string given = boundaryOf(contentType);
    // Otherwise boundary stays empty, which makes valid and every feed return false.
    if (!given.empty()) {
        boundary = "--" + given;
        delimiter = "\r\n" + boundary;
    }
}

bool MultipartReader::fail() {
    // Returned from step, the false stops feed's loop, and feed then reports the fault from state.
    state = State::Failed;
    pending.clear();
    return false;
}

bool MultipartReader::feed(const char* data, std::size_t length) {
    if (state == State::Failed || boundary.empty())
        return false;
    if (state == State::Done)
        return true; // the epilogue is ignored
    pending.append(data, length);
    while (step()) {
    }
    return state != State::Failed;
}

// Takes what it can of pending; true when it should be called again.
bool MultipartReader::step() {
    switch (state) {
    // A boundary at the very start of the body has no CRLF before it, so it is looked for
    // separately; after a preamble only the full delimiter counts.
    case State::Preamble: {
        // The body begins with the boundary (a preamble before it is allowed).
        std::size_t at = pending.rfind(boundary, 0) == 0 ? 0 : pending.find(delimiter);
        // However the bytes are cut, a preamble past PART_HEADERS_MAX fails.
        if (at == std::string::npos) {
            // With the boundary abc the delimiter is 7 bytes, so one starting at 2048 or before
            // would be complete within 2055 bytes. With that many held and none found, it could
            // only start too late.
            if (pending.size() >= PART_HEADERS_MAX + delimiter.size())
                return fail();
            return false;
        }
        if (at > PART_HEADERS_MAX)
            return fail();
        pending.erase(0, at + (at == 0 && pending.rfind(boundary, 0) == 0 ? boundary.size() : delimiter.size()));
        state = State::AfterBoundary;
        return true;
    }
    case State::AfterBoundary:
        // Two bytes decide: -- closes the form, CRLF opens another part. A single byte waits for
        // the next piece.
        if (pending.size() < 2)
            return false;
        if (pending.compare(0, 2, "--") == 0) {
            state = State::Done;
            pending.clear();
            return false;
        }
        if (pending.compare(0, 2, "\r\n") != 0)
            return fail();
        pending.erase(0, 2);
        state = State::Headers;
        return true;
    case State::Headers: {
        const std::size_t end = pending.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (pending.size() >= PART_HEADERS_MAX + 4)
                return fail();
            return false;
        }
        // end + 2 keeps the last line's CRLF, which beginPart needs to find the end of each line.
        if (end > PART_HEADERS_MAX || !beginPart(std::string_view(pending).substr(0, end + 2)))
            return fail();
        pending.erase(0, end + 4);
        state = State::Data;
        return true;
    }
    case State::Data: {
        const std::size_t at = pending.find(delimiter);
        if (at == std::string::npos) {
            // Keep what could be the start of the delimiter.
            const std::size_t keep = std::min(pending.size(), delimiter.size() - 1);
            const std::size_t take = pending.size() - keep;
            if (take > 0) {
                if (!form.addData(pending.data(), take))
                    return fail();
                pending.erase(0, take);
            }
            return false;
        }
        // An empty value has its delimiter at 0 and makes no addData call.
        if (at > 0 && !form.addData(pending.data(), at))
            return fail();
        pending.erase(0, at + delimiter.size());
        state = State::AfterBoundary;
        return true;
    }
    case State::Done:
    case State::Failed:
        return false;
    }
    return false;
}

// headers: the part's header lines, each ending in CRLF.
bool MultipartReader::beginPart(std::string_view headers) {
    std::string name;
    bool bNamed = false;
    std::size_t at = 0;
    while (at < headers.size()) {
        const std::size_t end = headers.find("\r\n", at);
        const std::string_view line = headers.substr(at, end - at);
        at = end + 2;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return false;
        if (lower(line.substr(0, colon)) != "content-disposition")
            continue;
        const std::string_view value = line.substr(colon + 1);
        const std::size_t start = value.find_first_not_of(" \t");
        if (start == std::string_view::npos || lower(value.substr(start, 9)) != "form-data")
            return false;
        // Of repeated Content-Disposition lines the last one decides, and a part with none is
        // refused below.
        bNamed = parameter(value, "name", name);
    }
    return bNamed && form.beginPart(name);
}
