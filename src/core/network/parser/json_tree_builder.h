#pragma once

#include <nlohmann/json.hpp>
#include <vector>

// Builds the JSON tree of one value from the events of the library's SAX
// parser, the tree its own parse builds: a key met again keeps its first
// place and takes the later value. Readers that take most of a text as it
// is read build the parts they do not take with it.
//
// Parse errors are not its business: the reader that runs the parse gets
// them and throws.
class JsonTreeBuilder final : public nlohmann::json_sax<nlohmann::ordered_json> {
public:
    using Json = nlohmann::ordered_json;

    // Builds the next value into target.
    explicit JsonTreeBuilder(Json& target);
    // Builds the further members of a map already begun, up to its end.
    static JsonTreeBuilder continuing(Json& openMap);

    // Whether the value is whole.
    bool done() const { return _done; }

    bool null() override;
    bool boolean(bool value) override;
    bool number_integer(number_integer_t value) override;
    bool number_unsigned(number_unsigned_t value) override;
    bool number_float(number_float_t value, const string_t& text) override;
    bool string(string_t& value) override;
    bool binary(binary_t& value) override;
    bool start_object(std::size_t elements) override;
    bool key(string_t& value) override;
    bool end_object() override;
    bool start_array(std::size_t elements) override;
    bool end_array() override;
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& error) override;

private:
    Json* _place(Json&& value);
    bool _put(Json&& value);
    bool _close();

    Json& _target;
    std::vector<Json*> _open;       // the lists and maps under way, outermost first
    Json* _member = nullptr;        // the map member the next value goes to
    bool _done = false;
};
