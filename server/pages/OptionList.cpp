/*
 * Renders the options once without a choice and notes where each row's mark would go. appendTo
 * then copies the markup, cut in two at the chosen row's offset with the mark between.
 */
#include "server/pages/OptionList.h"

#include "server/pages/PageTemplate.h"

namespace {

// An option is its head, " selected" when it is chosen, and its tail.
const PageTemplate OPTION_HEAD(R"(<option value="{{value}}")");
const PageTemplate OPTION_TAIL(R"(>{{text}}</option>
)");
constexpr std::string_view SELECTED = " selected";

} // namespace

OptionList::OptionList(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        OPTION_HEAD.renderTo(markup, {{"value", row.value}});
        // The offset just behind the value's closing quote, before the tail's ">".
        selectAt.push_back(markup.size());
        OPTION_TAIL.renderTo(markup, {{"text", row.text}});
    }
}

void OptionList::appendTo(std::string& out, int chosen) const {
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= selectAt.size()) {
        out += markup;
        return;
    }
    const std::string_view all(markup);
    const std::size_t at = selectAt[static_cast<std::size_t>(chosen)];
    out.reserve(out.size() + markup.size() + SELECTED.size());
    out += all.substr(0, at);
    out += SELECTED;
    out += all.substr(at);
}
