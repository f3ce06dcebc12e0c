// JsonValue: JSON text from outside the program (an HTTP answer, a remote-configuration set),
// parsed within limits and read without exceptions: whatever is asked of a value that does not
// have it reads as none, so a reader of an answer of the wrong shape sees missing values, never
// an error or a read out of range. Copies share the parsed text.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class JsonValue {
public:
    enum class Kind { None, Null, Boolean, Number, String, Array, Object };

    /// The limits of TryParse.
    struct Limits {
        size_t maxBytes = size_t{4} << 20;
        int maxDepth = 64;  // arrays and objects nested within each other
    };

    /// Parses `text` into `value`. False, with the reason in `error`, when it is not one whole
    /// JSON value (UTF-8) or breaks a limit.
    [[nodiscard]] static bool TryParse(std::string_view text, JsonValue& value, std::string& error,
                                       const Limits& limits);
    [[nodiscard]] static bool TryParse(std::string_view text, JsonValue& value,
                                       std::string& error) {
        return TryParse(text, value, error, Limits{});
    }

    /// A value that is none.
    JsonValue() = default;

    Kind GetKind() const;
    bool IsNone() const { return _node == nullptr; }
    /// Elements of an array or members of an object; 0 for every other value.
    size_t Count() const;
    /// Element `index` of an array, the value of member `index` of an object (in the text's
    /// order); none otherwise.
    JsonValue At(size_t index) const;
    /// The name of member `index` of an object; empty otherwise.
    std::string_view KeyAt(size_t index) const;
    /// The member `key` of an object (the last one when the text repeats it); none otherwise.
    JsonValue Get(std::string_view key) const;
    /// A string as it is, a number or a boolean as its JSON text; false for the other kinds.
    [[nodiscard]] bool TryGetText(std::string& text) const;

private:
    JsonValue(std::shared_ptr<const void> document, const void* node)
        : _document(std::move(document)), _node(node) {}

    std::shared_ptr<const void> _document;
    const void* _node = nullptr;
};

}  // namespace engine
