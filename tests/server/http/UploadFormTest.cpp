/*
 * Drives an UploadForm directly, without a multipart parser, to check its rules on field names,
 * sizes and repeats. A part is announced with beginPart(), its bytes follow through addData() in
 * any number of pieces, and finish() gives the verdict. The first fault stays: later parts are
 * refused and finish() still reports it.
 */
#include "server/http/UploadForm.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr FormField FIELDS[] = {{"gameName", 8, true}, {"crashLog", 4, false}};

struct Part {
    std::string name;
    std::vector<std::string> pieces;
};

// Feeds the parts as the library would, stopping where the form says stop.
FormFault feed(const std::vector<Part>& parts, bool bReadOk = true) {
    UploadForm form(FIELDS);
    bool bGoing = true;
    for (const Part& part : parts) {
        bGoing = form.beginPart(part.name);
        // After a refusal the remaining pieces are not offered, and the loop over the parts ends
        // before beginPart() could overwrite bGoing.
        for (const std::string& piece : part.pieces)
            bGoing = bGoing && form.addData(piece.data(), piece.size());
        if (!bGoing)
            break;
    }
    // A stop by the form also arrives here as false, so the table's FieldTooLarge and UnknownField
    // cases show that the form's own fault wins over Unreadable.
    return form.finish(bReadOk && bGoing);
}

} // namespace

TEST(UploadForm, TakesOnlyItsFieldsOnceEachWithinTheirSizes) {
    // Sizes count over all pieces of a field: "Tov", "mira" and "!" make exactly 8, "Tovmira" and
    // "xx" make 9. A required field that was begun but got no data counts as present.
    const struct {
        const char* what;
        std::vector<Part> parts;
        FormFault fault;
    } cases[] = {
        {"the required field", {{"gameName", {"Tovmira"}}}, FormFault::None},
        {"both, in pieces up to the size", {{"crashLog", {"ab", "cd"}}, {"gameName", {"Tov", "mira", "!"}}},
         FormFault::None},
        {"an empty field", {{"gameName", {}}}, FormFault::None},
        {"a field one byte too long", {{"gameName", {"Tovmira", "xx"}}}, FormFault::FieldTooLarge},
        {"the required one missing", {{"crashLog", {"ab"}}}, FormFault::MissingField},
        {"no fields", {}, FormFault::MissingField},
        {"a field twice", {{"gameName", {"a"}}, {"gameName", {"b"}}}, FormFault::RepeatedField},
        {"an unknown field", {{"gameName", {"a"}}, {"extra", {"b"}}}, FormFault::UnknownField},
    };
    for (const auto& c : cases)
        EXPECT_EQ(feed(c.parts), c.fault) << c.what;
    EXPECT_EQ(feed({{"gameName", {"Tovmira"}}}, false), FormFault::Unreadable) << "the library could not parse it";
}

TEST(UploadForm, KeepsTheValuesAndTheFirstFault) {
    UploadForm form(FIELDS);
    ASSERT_TRUE(form.beginPart("gameName"));
    // The length is passed because the value holds a zero byte; read as a C string it would end
    // after 3 of its 7 bytes.
    ASSERT_TRUE(form.addData("Tov\0ira", 7));
    EXPECT_EQ(form.finish(true), FormFault::None);
    ASSERT_NE(form.value("gameName"), nullptr);
    EXPECT_EQ(*form.value("gameName"), std::string("Tov\0ira", 7)) << "bytes are kept as they came";
    EXPECT_EQ(form.value("crashLog"), nullptr);

    UploadForm bad(FIELDS);
    EXPECT_FALSE(bad.beginPart("other"));
    // gameName is a known field, so only the earlier fault can refuse it.
    EXPECT_FALSE(bad.beginPart("gameName")) << "nothing is taken after a fault";
    EXPECT_EQ(bad.finish(true), FormFault::UnknownField);
    EXPECT_EQ(bad.faultField(), "other");
}
