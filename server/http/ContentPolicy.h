#pragma once
// The Content-Security-Policy of the server's pages: nothing may load but
// the page's own style sheet, named by its SHA-256 (so an inline <style>
// block is allowed and nothing else is), images from the server itself,
// and forms sent back to it; no script, no frames, no other base. Values;
// any thread.
#include <string>
#include <string_view>

class ContentPolicy {
public:
    // The header's value for a page whose only inline style block holds style.
    static std::string forStyle(std::string_view style);
    // The content of the first <style> element of an HTML page; empty when none.
    static std::string_view styleOf(std::string_view html);
};
