#pragma once
// The server's HTML pages are templates that escape by default: "{{name}}"
// puts in the value of name with &, <, >, " and ' escaped, so any text from
// a client or the store lands as text; a value meant as markup (rows made
// from another template) has to be asked for by name as "{{raw name}}".
// A name with no value gives nothing. Values; any thread.
#include <map>
#include <string>
#include <string_view>

class PageTemplate {
public:
    using Values = std::map<std::string, std::string, std::less<>>;

    explicit PageTemplate(std::string_view text) : text(text) {}

    std::string render(const Values& values) const;

    static std::string escape(std::string_view text);

private:
    std::string text;
};
