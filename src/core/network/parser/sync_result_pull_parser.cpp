#include "core/network/parser/sync_result_pull_parser.h"

#include "core/network/parser/json_tree_builder.h"

namespace {

using Json = nlohmann::ordered_json;

// Reads the "data" of a pull reply from the events of its parse. A map's
// "changes" list is read item by item: an item whose members are all plain
// values (as a server writes a bill) is gathered as its list of members and
// read with Bill::fromPlainMembers, any other through its tree and
// SyncResultPull::readChange, as fromJson reads it. The map's other members
// are built as trees and read as fromJson reads them; data that is no map
// is built whole and read by the parser itself.
class PullPageReader final : public ReplyDataReader {
public:
    explicit PullPageReader(SyncResultPullParser& parser) : _parser(parser) {}

    void restart() override {
        _builder.reset();
        _mode = Mode::Start;
        _whole = Json();
        _rest = Json();
        _page = SyncResultPull();
        _streamed = false;
        _member = Member::None;
        _item = Item::None;
        _members.clear();
        _itemTree = Json();
    }

    ParsedReply finish() override {
        if (_mode != Mode::Map) return _parser.parseReply(_whole);
        ParseResult<SyncResultPull> read;
        read.error = parser_detail::guarded([&] {
            if (_streamed) {
                _page.readRest(_rest);
                read.value = std::move(_page);
            } else {
                read.value = SyncResultPull::fromJson(_rest);
            }
        });
        if (read.error) read.value.reset();
        return ParsedReply{std::any(std::move(read.value)), std::move(read.error)};
    }

    Json takeRest() override { return _mode == Mode::Map ? std::move(_rest) : std::move(_whole); }

    bool null() override {
        return _plain([](json_sax& to) { to.null(); }, [] { return Json(); });
    }
    bool boolean(bool value) override {
        return _plain([value](json_sax& to) { to.boolean(value); }, [value] { return Json(value); });
    }
    bool number_integer(number_integer_t value) override {
        return _plain([value](json_sax& to) { to.number_integer(value); }, [value] { return Json(value); });
    }
    bool number_unsigned(number_unsigned_t value) override {
        return _plain([value](json_sax& to) { to.number_unsigned(value); }, [value] { return Json(value); });
    }
    bool number_float(number_float_t value, const string_t& text) override {
        return _plain([value, &text](json_sax& to) { to.number_float(value, text); }, [value] { return Json(value); });
    }
    bool string(string_t& value) override {
        // Taken, not copied: the parser reads its next token into the text.
        return _plain([&value](json_sax& to) { to.string(value); }, [&value] { return Json(std::move(value)); });
    }
    bool binary(binary_t& value) override {
        return _plain([&value](json_sax& to) { to.binary(value); }, [&value] { return Json::binary(std::move(value)); });
    }

    bool start_object(std::size_t elements) override {
        if (_mode == Mode::Start) {
            _mode = Mode::Map;
            _rest = Json::object();
            return true;
        }
        if (_member == Member::Changes && _item == Item::None) {
            _item = Item::Plain;
            _members.clear();
            return true;
        }
        if (_member == Member::Changes && _item == Item::Plain) _toItemTree();
        return _open([elements](json_sax& to) { to.start_object(elements); });
    }

    bool start_array(std::size_t elements) override {
        if (_mode == Mode::Map && _member == Member::Awaited) {
            // The list of changes: read item by item.
            _member = Member::Changes;
            _streamed = true;
            _page.changes.emplace();
            return true;
        }
        if (_member == Member::Changes && _item == Item::Plain) _toItemTree();
        return _open([elements](json_sax& to) { to.start_array(elements); });
    }

    bool key(string_t& value) override {
        if (_mode == Mode::Map && _member == Member::None) {
            if (value == "changes") {
                // A later "changes" stands for the one before.
                _page = SyncResultPull();
                _streamed = false;
                _rest.erase("changes");
                _member = Member::Awaited;
            } else {
                _builder.emplace(_rest[value]);
                _member = Member::Tree;
            }
            return true;
        }
        if (_member == Member::Changes && _item == Item::Plain) {
            _members.emplace_back(value, Json());
            return true;
        }
        _builder->key(value);
        return true;
    }

    bool end_object() override {
        if (_mode == Mode::Map && _member == Member::None) return true;  // the end of the data
        if (_member == Member::Changes && _item == Item::Plain) {
            _item = Item::None;
            if (std::optional<Bill> bill = Bill::fromPlainMembers(_members)) {
                _page.changes->append(std::move(*bill));
            } else {
                Json item = Json::object();
                for (auto& [name, value] : _members) item[name] = std::move(value);
                _page.readChange(item);
            }
            return true;
        }
        return _close([](json_sax& to) { to.end_object(); });
    }

    bool end_array() override {
        if (_member == Member::Changes && _item == Item::None) {
            _member = Member::None;
            return true;
        }
        return _close([](json_sax& to) { to.end_array(); });
    }

private:
    enum class Mode { Start, Whole, Map };
    // Of the data map: between members; "changes" read, its value next;
    // the list of changes under way; another member (or "changes" that is
    // no list) built as a tree.
    enum class Member { None, Awaited, Changes, Tree };
    // Of the list of changes: between items; a map of plain members under
    // way; an item built as a tree.
    enum class Item { None, Plain, Tree };

    // A value that is a tree of its own from here on: the whole data, a
    // member of its map, or an item of the changes.
    void _beginTree() {
        if (_mode == Mode::Start) {
            _mode = Mode::Whole;
            _builder.emplace(_whole);
        } else if (_member == Member::Awaited) {
            _member = Member::Tree;
            _builder.emplace(_rest["changes"]);
        } else if (_member == Member::Changes && _item == Item::None) {
            _item = Item::Tree;
            _itemTree = Json();
            _builder.emplace(_itemTree);
        }
    }

    // The item being gathered has a list or map in it: its members so far
    // become its tree, which goes on from the member whose value opens.
    void _toItemTree() {
        _item = Item::Tree;
        _itemTree = Json::object();
        Json::string_t opening = std::move(_members.back().first);
        _members.pop_back();
        for (auto& [name, value] : _members) _itemTree[name] = std::move(value);
        _members.clear();
        _builder.emplace(JsonTreeBuilder::continuing(_itemTree));
        _builder->key(opening);
    }

    // A tree that became whole with the event just given.
    void _treeDone() {
        _builder.reset();
        if (_item == Item::Tree) {
            _item = Item::None;
            _page.readChange(_itemTree);
            _itemTree = Json();
        } else if (_member == Member::Tree) {
            _member = Member::None;
        }
    }

    template <typename Event, typename Value>
    bool _plain(Event&& event, Value&& value) {
        if (_member == Member::Changes && _item == Item::Plain) {
            _members.back().second = value();
            return true;
        }
        if (!_builder) _beginTree();
        if (!_builder) return true;  // no value goes here in JSON
        event(*_builder);
        if (_builder->done()) _treeDone();
        return true;
    }

    template <typename Event>
    bool _open(Event&& event) {
        if (!_builder) _beginTree();
        if (!_builder) return true;
        event(*_builder);
        return true;
    }

    template <typename Event>
    bool _close(Event&& event) {
        if (!_builder) return true;
        event(*_builder);
        if (_builder->done()) _treeDone();
        return true;
    }

    SyncResultPullParser& _parser;
    Mode _mode = Mode::Start;
    Json _whole;
    Json _rest;
    SyncResultPull _page;
    bool _streamed = false;
    Member _member = Member::None;
    Item _item = Item::None;
    Bill::PlainMembers _members;
    Json _itemTree;
    std::optional<JsonTreeBuilder> _builder;
};

}  // namespace

std::optional<SyncResultPull> SyncResultPullParser::parseFromJson(const nlohmann::ordered_json& data) {
    const nlohmann::ordered_json& map = parser_detail::dataMap(data);
    if (map.is_null()) return std::nullopt;
    return SyncResultPull::fromJson(map);
}

std::unique_ptr<ReplyDataReader> SyncResultPullParser::streamReader() {
    // The data-key rule reads a member of the data: that goes by the tree.
    if (dataKey && !dataKey->isEmpty()) return nullptr;
    return std::make_unique<PullPageReader>(*this);
}
