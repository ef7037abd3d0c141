#pragma once
// A <select>'s options made once: their markup with none selected, and
// where each row's " selected" goes, so that a page appends the whole list
// with any one row chosen for the cost of copying it. Values and text are
// escaped as a template escapes them. Values; any thread.
#include <string>
#include <string_view>
#include <vector>

class OptionList {
public:
    struct Row {
        std::string_view value;
        std::string_view text;
    };

    explicit OptionList(const std::vector<Row>& rows);

    // Appends the options to out, row chosen (counted from 0) selected; none
    // is when chosen is outside the rows.
    void appendTo(std::string& out, int chosen) const;

private:
    std::string markup;
    std::vector<std::size_t> selectAt;
};
