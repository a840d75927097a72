/*
 * Turns lsar's JSON listing into a map from the offset of an entry's data to the entry's index. A
 * small recursive parser first reads the whole text into a tree of Value objects, and
 * readLsarListing then looks up the few members it needs. Malformed JSON anywhere fails the whole
 * listing, while an entry that merely lacks a usable index or offset is left out. The lookups
 * return pointers into the tree, so the document has to outlive them.
 */
#include "LsarListing.h"

#include <string>
#include <vector>

namespace archivers::outside {
namespace {

// Listings nest four levels; anything deeper is not lsar's.
constexpr int kMaxDepth = 16;

// A JSON value as far as a listing needs it: numbers that are whole and not
// negative are kept, strings only as object keys.
struct Value {
    enum class Kind { Other, Number, Array, Object } kind = Kind::Other;
    // Empty for a negative number, one with a fraction or exponent, or one beyond 64 bits,
    // although kind is still Number.
    std::optional<uint64_t> number;
    std::vector<Value> items;   // of an array, or the values of an object's members
    std::vector<std::string> keys; // of an object's members, in the order of items

    // Gives the first match when a key occurs twice. Other kinds of value have no keys, so the
    // answer for them is null and callers need not test the kind.
    const Value *member(std::string_view key) const
    {
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key)
                return &items[i];
        return nullptr;
    }
    const Value *item(uint64_t index) const
    {
        return kind == Kind::Array && index < items.size() ? &items[index] : nullptr;
    }
};

// Moves one position, m_at, forward through the text without ever going back. An empty result
// means malformed input and is passed straight up, so the position no longer matters after it.
class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    std::optional<Value> document()
    {
        auto value = parseValue(0);
        skipSpace();
        // Anything but white space after the value makes the document invalid.
        if (!value || m_at != m_text.size())
            return std::nullopt;
        return value;
    }

private:
    void skipSpace()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' ||
                                        m_text[m_at] == '\r'))
            ++m_at;
    }

    // White space is skipped even when the character does not match; that does no harm, as it may
    // stand before any token.
    bool take(char c)
    {
        skipSpace();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    // Does not look at what follows the word: in "nullx" the x is left over and fails at the next
    // expected comma or bracket.
    bool literal(std::string_view word)
    {
        if (m_text.substr(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    std::optional<Value> parseValue(int depth)
    {
        // Bounds the recursion, so deeply nested input ends in a refusal and not in a stack
        // overflow. The outermost value has depth 0, so depth 16 still passes and 17 does not.
        if (depth > kMaxDepth)
            return std::nullopt;
        skipSpace();
        if (m_at >= m_text.size())
            return std::nullopt;
        const char c = m_text[m_at];
        if (c == '{')
            return parseObject(depth);
        if (c == '[')
            return parseArray(depth);
        if (c == '"') {
            // Parsed only to get past it and to check that it ends; the text is dropped.
            if (!parseString())
                return std::nullopt;
            return Value{};
        }
        if (c == '-' || (c >= '0' && c <= '9'))
            return parseNumber();
        if (literal("true") || literal("false") || literal("null"))
            return Value{};
        return std::nullopt;
    }

    std::optional<Value> parseObject(int depth)
    {
        ++m_at;
        Value object;
        object.kind = Value::Kind::Object;
        if (take('}'))
            return object;
        do {
            // parseString expects the quote right at the position, so white space has to go first.
            // After a trailing comma it finds "}" instead and the object is refused.
            skipSpace();
            auto key = parseString();
            if (!key || !take(':'))
                return std::nullopt;
            auto value = parseValue(depth + 1);
            if (!value)
                return std::nullopt;
            // Key and value are added together, which keeps both lists the same length; member
            // relies on that.
            object.keys.push_back(std::move(*key));
            object.items.push_back(std::move(*value));
        } while (take(','));
        if (!take('}'))
            return std::nullopt;
        return object;
    }

    std::optional<Value> parseArray(int depth)
    {
        ++m_at;
        Value array;
        array.kind = Value::Kind::Array;
        if (take(']'))
            return array;
        do {
            auto value = parseValue(depth + 1);
            if (!value)
                return std::nullopt;
            array.items.push_back(std::move(*value));
        } while (take(','));
        if (!take(']'))
            return std::nullopt;
        return array;
    }

    // The string's text with its escapes kept as written: keys are plain ASCII.
    std::optional<std::string> parseString()
    {
        if (m_at >= m_text.size() || m_text[m_at] != '"')
            return std::nullopt;
        std::string text;
        for (++m_at; m_at < m_text.size(); ++m_at) {
            const char c = m_text[m_at];
            if (c == '"') {
                ++m_at;
                return text;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return std::nullopt;
            // The escaped character is taken together with its backslash, so an escaped quote does
            // not end the string.
            if (c == '\\') {
                if (++m_at >= m_text.size())
                    return std::nullopt;
                text += '\\';
            }
            text += m_text[m_at];
        }
        return std::nullopt;
    }

    std::optional<Value> parseNumber()
    {
        Value number;
        number.kind = Value::Kind::Number;
        const bool negative = m_text[m_at] == '-';
        if (negative)
            ++m_at;
        const size_t digitsAt = m_at;
        uint64_t value = 0;
        bool fits = true;
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9') {
            const uint64_t digit = uint64_t(m_text[m_at] - '0');
            // Tested before multiplying, as the product itself may wrap. With 1844674407370955161
            // so far, a next digit of 5 still fits exactly and a 6 does not. The remaining digits
            // are read either way, to get past the number.
            fits = fits && value <= (UINT64_MAX - digit) / 10;
            value = value * 10 + digit;
            ++m_at;
        }
        // Refuses a minus sign with no digit after it.
        if (m_at == digitsAt)
            return std::nullopt;
        bool whole = true;
        // Fractions and exponents are checked and skipped but not evaluated, so even 1.0 or 1e3
        // leaves number empty.
        if (m_at < m_text.size() && m_text[m_at] == '.') {
            whole = false;
            ++m_at;
            if (!skipDigits())
                return std::nullopt;
        }
        if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
            whole = false;
            ++m_at;
            if (m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-'))
                ++m_at;
            if (!skipDigits())
                return std::nullopt;
        }
        if (whole && fits && !negative)
            number.number = value;
        return number;
    }

    bool skipDigits()
    {
        const size_t from = m_at;
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9')
            ++m_at;
        return m_at > from;
    }

    std::string_view m_text;
    size_t m_at = 0;
};

// Accepts null, so that the result of a lookup can be passed in untested.
std::optional<uint64_t> numberAt(const Value *value)
{
    return value && value->kind == Value::Kind::Number ? value->number : std::nullopt;
}

// ZIP gives the offset itself; RAR lists the parts of the solid stream the
// entry belongs to, and the entry's own part by RARSolidIndex.
std::optional<uint64_t> dataOffsetOf(const Value &entry)
{
    if (auto offset = numberAt(entry.member("XADDataOffset")))
        return offset;
    const Value *solid = entry.member("XADSolidObject");
    // A missing index counts as 0, the first object of the list. Each lookup after it passes a
    // null on, so a missing level ends in no offset.
    const uint64_t own = numberAt(entry.member("RARSolidIndex")).value_or(0);
    const Value *object = solid ? solid->item(own) : nullptr;
    const Value *parts = object ? object->member("Parts") : nullptr;
    const Value *first = parts ? parts->item(0) : nullptr;
    return first ? numberAt(first->member("Offset")) : std::nullopt;
}

} // namespace

std::optional<std::map<uint64_t, uint64_t>> readLsarListing(std::string_view json)
{
    auto document = Parser(json).document();
    const Value *contents = document ? document->member("lsarContents") : nullptr;
    // No lsarContents array means no listing at all; an array without usable entries gives an
    // empty map instead.
    if (contents == nullptr || contents->kind != Value::Kind::Array)
        return std::nullopt;
    std::map<uint64_t, uint64_t> indexByOffset;
    for (const Value &entry : contents->items) {
        const auto index = numberAt(entry.member("XADIndex"));
        // If indices 3 and 4 both give offset 100, the second emplace fails and 100 maps to
        // UINT64_MAX. A third entry there fails the same way, so the mark stays.
        const auto offset = dataOffsetOf(entry);
        // Two entries at one offset (the parts of a solid stream) can not be told apart.
        if (index && offset && !indexByOffset.emplace(*offset, *index).second)
            indexByOffset[*offset] = UINT64_MAX;
    }
    return indexByOffset;
}

} // namespace archivers::outside
