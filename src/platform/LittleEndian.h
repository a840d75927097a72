#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <type_traits>

// Little-endian numbers in byte buffers, as the file formats we read and
// write keep them (RIFF, BMP and icon headers, metafile records, ZIP, ARJ and
// LZH headers). Standard C++ only: the archiver plugins share this header.
namespace le {

// A string, QByteArray(View), vector or span of one-byte elements.
template <typename Buffer>
concept ByteBuffer = requires(const Buffer &buffer) {
    { std::size(buffer) } -> std::convertible_to<std::size_t>;
    requires sizeof(*std::data(buffer)) == 1;
};

// The bytes of such a buffer as unsigned ones.
template <ByteBuffer Buffer>
std::span<const unsigned char> bytesOf(const Buffer &buffer)
{
    return {reinterpret_cast<const unsigned char *>(std::data(buffer)), static_cast<std::size_t>(std::size(buffer))};
}

// The number in the count (at most 8) bytes at at, lowest first; nothing
// unless all of them lie inside.
constexpr std::optional<std::uint64_t> readUnsigned(std::span<const unsigned char> bytes, std::size_t at,
                                                    std::size_t count)
{
    if (count > 8 || at > bytes.size() || bytes.size() - at < count)
        return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t k = count; k-- > 0;)
        value = value << 8 | bytes[at + k];
    return value;
}

template <typename T>
    requires std::is_unsigned_v<T>
constexpr std::optional<T> read(std::span<const unsigned char> bytes, std::size_t at)
{
    const std::optional<std::uint64_t> value = readUnsigned(bytes, at, sizeof(T));
    return value ? std::optional<T>(T(*value)) : std::nullopt;
}

// The same, 0 outside the buffer: for fields whose place was checked first.
template <ByteBuffer Buffer>
std::uint16_t u16(const Buffer &buffer, std::size_t at)
{
    return read<std::uint16_t>(bytesOf(buffer), at).value_or(0);
}

template <ByteBuffer Buffer>
std::uint32_t u32(const Buffer &buffer, std::size_t at)
{
    return read<std::uint32_t>(bytesOf(buffer), at).value_or(0);
}

template <ByteBuffer Buffer>
std::uint64_t u64(const Buffer &buffer, std::size_t at)
{
    return read<std::uint64_t>(bytesOf(buffer), at).value_or(0);
}

// Any count of bytes from 1 to 8, 0 outside the buffer.
template <ByteBuffer Buffer>
std::uint64_t uN(const Buffer &buffer, std::size_t at, std::size_t count)
{
    return readUnsigned(bytesOf(buffer), at, count).value_or(0);
}

// Appends the count lowest bytes of value, lowest first, to a string,
// QByteArray or vector of bytes.
template <typename Out>
void appendUnsigned(Out &out, std::uint64_t value, std::size_t count)
{
    using Byte = typename Out::value_type;
    for (std::size_t k = 0; k < count; ++k)
        out.push_back(static_cast<Byte>(static_cast<unsigned char>(value >> (8 * k) & 0xFF)));
}

template <typename Out>
void append16(Out &out, std::uint16_t value)
{
    appendUnsigned(out, value, 2);
}

template <typename Out>
void append32(Out &out, std::uint32_t value)
{
    appendUnsigned(out, value, 4);
}

template <typename Out>
void append64(Out &out, std::uint64_t value)
{
    appendUnsigned(out, value, 8);
}

// Writes the count lowest bytes of value at at; false, writing nothing, when
// they do not all lie inside.
template <typename Buffer>
bool storeUnsigned(Buffer &buffer, std::size_t at, std::uint64_t value, std::size_t count)
{
    const std::size_t size = std::size(buffer);
    if (count > 8 || at > size || size - at < count)
        return false;
    auto *data = std::data(buffer);
    using Byte = std::remove_reference_t<decltype(*data)>;
    static_assert(sizeof(Byte) == 1);
    for (std::size_t k = 0; k < count; ++k)
        data[at + k] = static_cast<Byte>(static_cast<unsigned char>(value >> (8 * k) & 0xFF));
    return true;
}

template <typename Buffer>
bool store16(Buffer &buffer, std::size_t at, std::uint16_t value)
{
    return storeUnsigned(buffer, at, value, 2);
}

template <typename Buffer>
bool store32(Buffer &buffer, std::size_t at, std::uint32_t value)
{
    return storeUnsigned(buffer, at, value, 4);
}

} // namespace le
