/*
 * Feeds hand-written form bodies to a MultipartReader that fills an UploadForm, and checks which
 * fault the form ends with. Each body is read in pieces of several sizes, because a boundary or
 * header cut between two feeds must read as it does whole. The form is finished last, since it has
 * to be told whether the reading succeeded. A second test covers taking the boundary out of a
 * content type.
 */
#include "server/http/MultipartReader.h"

#include "server/http/UploadForm.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const FormField FIELDS[] = {{"record", 8, true}, {"note", 32, false}};
const std::string TYPE = "multipart/form-data; boundary=\"b0UND\"";

// The CRLF after the value belongs to the delimiter that follows, not to the value, so a whole
// body still needs another part or the closing --b0UND-- behind it.
std::string part(const std::string& name, const std::string& value) {
    return "--b0UND\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

struct Case {
    const char* name;
    std::string body;
    FormFault fault;
    std::string record; // when fault is None
};

TEST(MultipartReader, ReadsTheSameFormHoweverTheBodyIsCut) {
    // The record field takes 8 bytes: "12345678" and "\r\n--b0UN" both fill it exactly,
    // "123456789" is one over.
    const Case cases[] = {
        {"two fields", part("record", "12345678") + part("note", "hi") + "--b0UND--\r\n", FormFault::None, "12345678"},
        {"a preamble and an epilogue", "junk\r\n" + part("record", "ab") + "--b0UND--\r\nafter", FormFault::None, "ab"},
        {"bytes that look like the boundary inside a value",
         part("record", "\r\n--b0UN") + "--b0UND--", FormFault::None, "\r\n--b0UN"},
        {"a field past its size", part("record", "123456789") + "--b0UND--", FormFault::FieldTooLarge, ""},
        {"a field named twice", part("record", "1") + part("record", "2") + "--b0UND--", FormFault::RepeatedField, ""},
        {"an unknown field", part("other", "1") + "--b0UND--", FormFault::UnknownField, ""},
        {"no closing boundary", part("record", "1"), FormFault::Unreadable, ""},
        {"a part without a name",
         "--b0UND\r\nContent-Disposition: form-data\r\n\r\nx\r\n--b0UND--", FormFault::Unreadable, ""},
        {"part headers without end", "--b0UND\r\n" + std::string(4000, 'h'), FormFault::Unreadable, ""},
        {"the required field missing", part("note", "x") + "--b0UND--", FormFault::MissingField, ""},
    };
    for (const Case& c : cases)
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, c.body.size()}) {
            UploadForm form(FIELDS);
            MultipartReader reader(TYPE, form);
            ASSERT_TRUE(reader.valid());
            bool bFed = true;
            for (std::size_t at = 0; at < c.body.size() && bFed; at += piece)
                bFed = reader.feed(c.body.data() + at, std::min(piece, c.body.size() - at));
            // Once a feed returns false, reader.finish() is skipped and the form is told false; a
            // fault of the form's own, such as FieldTooLarge, must still come out rather than
            // Unreadable.
            EXPECT_EQ(form.finish(bFed && reader.finish()), c.fault) << c.name << " in pieces of " << piece;
            if (c.fault == FormFault::None) {
                EXPECT_EQ(*form.value("record"), c.record) << c.name << " in pieces of " << piece;
            }
        }
}

TEST(MultipartReader, TakesOnlyAMultipartFormWithABoundary) {
    EXPECT_EQ(MultipartReader::boundaryOf("multipart/form-data; boundary=abc"), "abc");
    EXPECT_EQ(MultipartReader::boundaryOf("Multipart/Form-Data;charset=x; BOUNDARY=\"a b\""), "a b");
    EXPECT_EQ(MultipartReader::boundaryOf("multipart/form-data"), "");
    EXPECT_EQ(MultipartReader::boundaryOf("text/plain; boundary=abc"), "");
    // One character past the 70 that MIME allows a boundary.
    EXPECT_EQ(MultipartReader::boundaryOf("multipart/form-data; boundary=" + std::string(71, 'a')), "");
}

} // namespace
