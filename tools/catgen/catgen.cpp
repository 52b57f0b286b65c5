// Generates the message catalog sources from the i18n/*.json data files.
//
//   zelto-catgen --out DIR en.json [zh_CN.json ...]
//
// Writes DIR/l10n/s.h (the S accessor class), DIR/l10n/s.cpp (its accessors)
// and DIR/intl/catalog_data.cpp (every catalog as constant tables). A file is
// only rewritten when its content changes, so editing a text rebuilds the
// data table and nothing else.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

struct Catalog {
    std::string locale;
    std::vector<std::pair<std::string, std::string>> messages;  // in file order
    std::set<std::string> withoutAccessor;
};

[[noreturn]] void fail(const std::string& file, const std::string& what) {
    std::cerr << "zelto-catgen: " << file << ": " << what << "\n";
    std::exit(1);
}

// The numbered placeholders {0}, {1}, ... of a text, as a sorted set.
std::set<int> placeholders(const std::string& text) {
    static const std::regex re(R"(\{([0-9])\})");
    std::set<int> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        out.insert(std::stoi((*it)[1].str()));
    return out;
}

Catalog readCatalog(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "cannot open");
    json doc;
    try {
        doc = json::parse(in);
    } catch (const std::exception& e) {
        fail(path, std::string("not valid JSON: ") + e.what());
    }
    Catalog c;
    if (!doc.contains("locale") || !doc["locale"].is_string()) fail(path, "missing \"locale\"");
    c.locale = doc["locale"].get<std::string>();
    if (!doc.contains("messages") || !doc["messages"].is_object()) fail(path, "missing \"messages\"");
    static const std::regex keyRe("^[a-z][a-z0-9_]{2,46}$");
    std::string previous;
    for (auto it = doc["messages"].begin(); it != doc["messages"].end(); ++it) {
        const std::string& key = it.key();
        if (!std::regex_match(key, keyRe)) fail(path, "bad key \"" + key + "\"");
        if (!previous.empty() && !(previous < key))
            fail(path, "keys out of ascending byte order at \"" + key + "\"");
        if (!it.value().is_string()) fail(path, "text of \"" + key + "\" is not a string");
        previous = key;
        c.messages.emplace_back(key, it.value().get<std::string>());
    }
    if (doc.contains("without_accessor")) {
        for (const auto& k : doc["without_accessor"]) c.withoutAccessor.insert(k.get<std::string>());
    }
    return c;
}

// A C++ string literal for UTF-8 text. Bytes outside printable ASCII are
// written as three-digit octal escapes, which can never swallow the next
// character the way a hex escape can.
std::string literal(const std::string& s) {
    std::string out = "\"";
    for (unsigned char ch : s) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch < 0x20 || ch >= 0x7f || ch == '?') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", ch);
            out += buf;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out + "\"";
}

bool isReservedName(const std::string& name) {
    static const std::set<std::string> reserved = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
        "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval",
        "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype",
        "default", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern",
        "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace",
        "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected",
        "public", "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
        "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw",
        "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
        "volatile", "wchar_t", "while", "xor", "xor_eq",
        // members of S itself
        "load", "current", "of", "maybeOf", "hasCurrent", "lookup", "emit", "signals", "slots"};
    return reserved.count(name) > 0;
}

std::string accessorName(const std::string& key) { return isReservedName(key) ? key + "_" : key; }

void writeIfChanged(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::stringstream ss;
            ss << in.rdbuf();
            if (ss.str() == content) return;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) {
        std::cerr << "zelto-catgen: cannot write " << path << "\n";
        std::exit(1);
    }
}

std::string paramList(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (i) s += ", ";
        s += "const QString& a" + std::to_string(i);
    }
    return s;
}

std::string argList(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (i) s += ", ";
        s += "a" + std::to_string(i);
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path outDir;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else {
            files.push_back(a);
        }
    }
    if (outDir.empty() || files.empty()) {
        std::cerr << "usage: zelto-catgen --out DIR en.json [other.json ...]\n";
        return 2;
    }

    std::vector<Catalog> catalogs;
    for (const auto& f : files) catalogs.push_back(readCatalog(f));
    auto enIt = std::find_if(catalogs.begin(), catalogs.end(), [](const Catalog& c) { return c.locale == "en"; });
    if (enIt == catalogs.end()) fail("(input)", "no catalog with locale \"en\"");
    const Catalog en = *enIt;

    std::map<std::string, int> index;
    std::vector<std::set<int>> enPlaceholders;
    for (size_t i = 0; i < en.messages.size(); ++i) {
        index[en.messages[i].first] = static_cast<int>(i);
        enPlaceholders.push_back(placeholders(en.messages[i].second));
    }
    for (const auto& k : en.withoutAccessor)
        if (!index.count(k)) fail("en", "without_accessor names unknown key \"" + k + "\"");

    // Check the other catalogs against English: the same arguments for every
    // parameterised message, and no placeholder in a fixed text.
    for (const auto& c : catalogs) {
        if (c.locale == "en") continue;
        for (const auto& [key, text] : c.messages) {
            auto it = index.find(key);
            const std::set<int> ph = placeholders(text);
            if (it == index.end()) {
                if (!ph.empty()) fail(c.locale, "extra key \"" + key + "\" carries placeholders");
                continue;
            }
            if (ph != enPlaceholders[it->second])
                fail(c.locale, "\"" + key + "\" does not take the same arguments as the English text");
        }
    }

    // --- s.h --------------------------------------------------------------
    std::ostringstream h;
    h << "// Generated by zelto-catgen from i18n/*.json. Do not edit.\n"
         "#pragma once\n\n"
         "#include <QString>\n\n"
         "#include \"generated/l10n/app_locale.h\"\n\n"
         "class QObject;\n\n"
         "// The message catalog: one accessor per message key, giving the text of\n"
         "// the current locale, or the English text when that catalog lacks the key.\n"
         "class S {\n"
         "public:\n"
         "    // Loads the catalog of the locale and makes a new current instance.\n"
         "    static const S& load(const AppLocale& locale);\n"
         "    // The instance of the last load; before any load, an instance that\n"
         "    // gives the English texts.\n"
         "    static const S& current();\n"
         "    static bool hasCurrent();\n"
         "    // The instance that the localisation host above the context holds.\n"
         "    static const S& of(const QObject* context);\n"
         "    static const S* maybeOf(const QObject* context);\n\n"
         "    // Text of any key by name (also keys without an accessor); the English\n"
         "    // text when the current catalog lacks it, an empty text for an unknown key.\n"
         "    static QString lookup(const QString& key);\n\n";
    int accessorCount = 0;
    for (size_t i = 0; i < en.messages.size(); ++i) {
        const auto& key = en.messages[i].first;
        if (en.withoutAccessor.count(key)) continue;
        ++accessorCount;
        const int n = enPlaceholders[i].empty() ? 0 : *enPlaceholders[i].rbegin() + 1;
        h << "    QString " << accessorName(key) << "(" << paramList(n) << ") const;\n";
    }
    h << "\n    static constexpr int kAccessorCount = " << accessorCount << ";\n"
      << "    static constexpr int kKeyCount = " << en.messages.size() << ";\n"
      << "};\n";

    // --- s.cpp ------------------------------------------------------------
    std::ostringstream s;
    s << "// Generated by zelto-catgen from i18n/*.json. Do not edit.\n"
         "#include \"generated/l10n/s.h\"\n\n"
         "#include \"generated/intl/messages_all.h\"\n\n"
         "using zelto::intl::textOf;\n\n";
    for (size_t i = 0; i < en.messages.size(); ++i) {
        const auto& key = en.messages[i].first;
        if (en.withoutAccessor.count(key)) continue;
        const int n = enPlaceholders[i].empty() ? 0 : *enPlaceholders[i].rbegin() + 1;
        s << "QString S::" << accessorName(key) << "(" << paramList(n) << ") const { return textOf(" << i;
        if (n) s << ", {" << argList(n) << "}";
        s << "); }\n";
    }

    // --- catalog_data.cpp ---------------------------------------------------
    std::ostringstream d;
    d << "// Generated by zelto-catgen from i18n/*.json. Do not edit.\n"
         "#include \"generated/intl/catalog_data.h\"\n\n"
         "namespace zelto::intl::data {\nnamespace {\n\n";
    d << "const char* const kKeys[] = {\n";
    for (const auto& [key, text] : en.messages) d << "    " << literal(key) << ",\n";
    d << "};\n\n";
    d << "const bool kHasAccessor[] = {\n";
    for (const auto& [key, text] : en.messages) d << "    " << (en.withoutAccessor.count(key) ? "false" : "true") << ",\n";
    d << "};\n\n";

    const std::vector<std::string> order = {"en", "zh_CN", "zh_HK", "zh_TW"};
    std::vector<std::string> emitted;
    for (const auto& loc : order) {
        auto it = std::find_if(catalogs.begin(), catalogs.end(), [&](const Catalog& c) { return c.locale == loc; });
        if (it == catalogs.end()) continue;
        emitted.push_back(loc);
        std::vector<const std::string*> aligned(en.messages.size(), nullptr);
        std::vector<std::pair<std::string, std::string>> extras;
        for (const auto& [key, text] : it->messages) {
            auto ix = index.find(key);
            if (ix == index.end()) extras.emplace_back(key, text);
            else aligned[ix->second] = &text;
        }
        d << "const char* const kTexts_" << loc << "[] = {\n";
        for (const auto* t : aligned) d << "    " << (t ? literal(*t) : std::string("nullptr")) << ",\n";
        d << "};\n";
        d << "const ExtraMessage kExtras_" << loc << "[] = {\n";
        for (const auto& [k, t] : extras) d << "    {" << literal(k) << ", " << literal(t) << "},\n";
        d << "    {nullptr, nullptr},\n};\n\n";
    }
    d << "const LocaleTable kTables[] = {\n";
    for (const auto& loc : emitted) {
        int count = 0;
        auto it = std::find_if(catalogs.begin(), catalogs.end(), [&](const Catalog& c) { return c.locale == loc; });
        count = static_cast<int>(it->messages.size());
        d << "    {" << literal(loc) << ", kTexts_" << loc << ", kExtras_" << loc << ", " << count << "},\n";
    }
    d << "};\n\n}  // namespace\n\n";
    d << "const int kKeyCount = " << en.messages.size() << ";\n"
      << "const char* const* keys() { return kKeys; }\n"
      << "const bool* hasAccessor() { return kHasAccessor; }\n"
      << "const LocaleTable* tables() { return kTables; }\n"
      << "int tableCount() { return " << emitted.size() << "; }\n\n"
      << "}  // namespace zelto::intl::data\n";

    writeIfChanged(outDir / "l10n" / "s.h", h.str());
    writeIfChanged(outDir / "l10n" / "s.cpp", s.str());
    writeIfChanged(outDir / "intl" / "catalog_data.cpp", d.str());
    return 0;
}
