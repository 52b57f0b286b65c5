#pragma once

#include <cstddef>
#include <string_view>

// The guard against deeply nested JSON from outside, shared by the client
// (json_utils::nestsDeeperThan) and zelto-server: deeper values would
// exhaust the stack when copied, compared or written out. Header-only, with
// no other dependency.
namespace json_nesting {

// The deepest nesting of lists and maps accepted in a JSON text from
// outside.
inline constexpr int kMaxNesting = 256;

// Whether a JSON text opens more than maxDepth lists and maps inside each
// other (texts inside strings do not count). A quick scan, not a check that
// the text is valid.
inline bool nestsDeeperThan(std::string_view text, int maxDepth = kMaxNesting) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth) return true;
            break;
        case ']':
        case '}':
            if (depth > 0) --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

}  // namespace json_nesting
