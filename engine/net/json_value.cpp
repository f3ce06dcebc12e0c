/*
 * Reads JSON through handles that pair a shared, constant parsed document with a pointer to one
 * node inside it. TryParse checks size and nesting before it parses, then hands out a handle on
 * the root. At and Get make further handles that share the same document, so a child stays usable
 * after its parent is gone. The readers test the node's presence and type before touching it, so a
 * missing or mistyped value gives none, empty, 0 or false.
 */
#include "engine/net/json_value.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

const Json& Node(const void* node) { return *static_cast<const Json*>(node); }

// Whether `text` nests arrays and objects deeper than `maxDepth` (brackets inside strings do
// not count). Checked before parsing, so that no parse goes deeper.
bool NestsDeeperThan(std::string_view text, int maxDepth) {
    // Stray closing brackets can take this below zero, but the parser refuses such text at the
    // first stray bracket, before it reaches anything nested after it.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so in "a\"[" the inner quote does not
            // end the string and the bracket is not counted.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 1, [[1]] is refused at its second bracket, where depth becomes 2.
            if (++depth > maxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// The library's message without its "[json.exception...] " prefix.
std::string Reason(const Json::exception& error) {
    const std::string text = error.what();
    const size_t end = text.find("] ");
    return end == std::string::npos ? text : text.substr(end + 2);
}

}  // namespace

bool JsonValue::TryParse(std::string_view text, JsonValue& value, std::string& error,
                         const Limits& limits) {
    if (text.size() > limits.maxBytes) {
        error = "the text is longer than " + std::to_string(limits.maxBytes) + " bytes";
        return false;
    }
    if (NestsDeeperThan(text, limits.maxDepth)) {
        error = "the text nests deeper than " + std::to_string(limits.maxDepth) + " levels";
        return false;
    }
    try {
        auto document = std::make_shared<const Json>(Json::parse(text.begin(), text.end()));
        // Taken before the move below, which leaves `document` empty. `value` is assigned only
        // once parsing has succeeded, so a failure leaves it as it was.
        const void* root = document.get();
        value = JsonValue(std::move(document), root);
        return true;
    } catch (const Json::exception& e) {
        error = Reason(e);
        return false;
    }
}

JsonValue::Kind JsonValue::GetKind() const {
    if (!_node) return Kind::None;
    switch (Node(_node).type()) {
        case Json::value_t::null:
            return Kind::Null;
        case Json::value_t::boolean:
            return Kind::Boolean;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return Kind::Number;
        case Json::value_t::string:
            return Kind::String;
        case Json::value_t::array:
            return Kind::Array;
        case Json::value_t::object:
            return Kind::Object;
        // Binary and discarded values, which a successful parse of text does not produce.
        default:
            return Kind::None;
    }
}

size_t JsonValue::Count() const {
    if (!_node) return 0;
    const Json& node = Node(_node);
    return node.is_array() || node.is_object() ? node.size() : 0;
}

JsonValue JsonValue::At(size_t index) const {
    // Count is 0 for none and for scalars, so this test also covers them and the node below
    // exists.
    if (index >= Count()) return {};
    const Json& node = Node(_node);
    // The library's object iterators take no offset, so std::next steps member by member and the
    // cost grows with `index`.
    const Json& element = node.is_array()
                              ? node[index]
                              : std::next(node.begin(), static_cast<std::ptrdiff_t>(index)).value();
    return JsonValue(_document, &element);
}

std::string_view JsonValue::KeyAt(size_t index) const {
    if (!_node || !Node(_node).is_object() || index >= Count()) return {};
    // The view points into the document, so it is valid only while some JsonValue still shares it.
    return std::next(Node(_node).begin(), static_cast<std::ptrdiff_t>(index)).key();
}

JsonValue JsonValue::Get(std::string_view key) const {
    if (!_node || !Node(_node).is_object()) return {};
    const Json& node = Node(_node);
    const auto it = node.find(key);
    return it == node.end() ? JsonValue() : JsonValue(_document, &*it);
}

bool JsonValue::TryGetText(std::string& text) const {
    if (!_node) return false;
    const Json& node = Node(_node);
    if (node.is_string()) {
        text = node.get_ref<const std::string&>();
        return true;
    }
    if (node.is_number() || node.is_boolean()) {
        // The text is written anew from the parsed value, so 1.50 in the source reads as "1.5".
        text = node.dump();
        return true;
    }
    return false;
}

}  // namespace engine
