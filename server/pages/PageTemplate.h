#pragma once
// The server's HTML pages are templates that escape by default: "{{name}}"
// puts in the value of name with &, <, >, " and ' escaped, so any text from
// a client or the store lands as text; a value meant as markup (rows made
// from another template) has to be asked for by name as "{{raw name}}".
// A name with no value gives nothing.
//
// The text is read into its pieces once, when the template is made; a
// render walks them, appending the text between the names and each value
// (escaped as it is appended) to the output. Values are views: they must
// outlive the render call, as temporaries in its argument list do.
// Values; any thread.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class PageTemplate {
public:
    // Text escaped once, for a value a page puts in again and again (a
    // label, a country's name): it goes in as it stands. It can only be
    // made by escaping, so it is never markup.
    class Escaped {
    public:
        explicit Escaped(std::string_view text);
        std::string_view text() const { return escaped; }

    private:
        std::string escaped;
    };

    struct Value {
        Value(std::string_view name, std::string_view text) : name(name), text(text) {}
        Value(std::string_view name, const Escaped& text) : name(name), text(text.text()), bEscaped(true) {}

        std::string_view name;
        std::string_view text;
        bool bEscaped = false;
    };
    using Values = std::initializer_list<Value>;

    explicit PageTemplate(std::string_view text);

    std::string render(Values values) const;
    // Appends the rendered template to out.
    void renderTo(std::string& out, Values values) const;

    static std::string escape(std::string_view text);

private:
    // Text as it stands, followed by a name's value (none after the last).
    struct Piece {
        std::size_t textAt, textSize;
        std::size_t nameAt, nameSize;
        bool bRaw;
    };
    std::string text;
    std::vector<Piece> pieces;
    std::size_t tailAt = 0;       // the text after the last name
    std::size_t literalBytes = 0; // the text outside the names
};
