// Short texts (calls, prefixes) and a value for each, in one flat table: a
// log of a million QSOs holds some hundred thousand calls, and a node and a
// string for each would cost more than the scoring does. Each text is kept
// with its value in its slot, so that a look-up reads one place in memory;
// and a bit for it in a small filter, so that most look-ups of a text it
// does not hold (a country file's, a call at a time) read no slot at all.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace logfile {

template <class T>
class ShortTextMap {
public:
    // A record's call field is no longer.
    static constexpr std::size_t longest_text = 16;

    // A text the map can hold: 1 to 16 bytes, none of them NUL.
    static constexpr bool fits(std::string_view text)
    {
        return !text.empty() && text.size() <= longest_text && text.find('\0') == std::string_view::npos;
    }

    // The value of `text`, or nothing; a text that does not fit has none.
    const T* find(std::string_view text) const
    {
        if (slots_.empty() || !fits(text))
            return nullptr;
        const Key key = key_of(text);
        const std::uint64_t h = hash(key);
        if (!held(h))
            return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = h & mask;; at = (at + 1) & mask) {
            const Slot& s = slots_[at];
            if (same(s.key, key))
                return &s.value;
            if (is_empty(s.key))
                return nullptr;
        }
    }

    // The value of `text`, which must fit, and whether it was added now.
    // The reference holds until the next text is added.
    std::pair<T&, bool> find_or_add(std::string_view text)
    {
        if (2 * (used_ + 1) > slots_.size())
            grow();
        const Key key = key_of(text);
        const std::uint64_t h = hash(key);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = h & mask;; at = (at + 1) & mask) {
            Slot& s = slots_[at];
            if (same(s.key, key))
                return {s.value, false};
            if (is_empty(s.key)) {
                s.key = key;
                mark(h);
                ++used_;
                return {s.value, true};
            }
        }
    }

private:
    // The text's bytes, NUL after them; all NUL is an empty slot.
    using Key = std::array<std::uint64_t, 2>;
    struct Slot {
        Key key{};
        T value{};
    };

    static Key key_of(std::string_view text)
    {
        Key key{};
        std::memcpy(key.data(), text.data(), std::min(text.size(), longest_text));
        return key;
    }

    // Two words compared, where == would call memcmp.
    static bool same(const Key& a, const Key& b) { return a[0] == b[0] && a[1] == b[1]; }
    static bool is_empty(const Key& k) { return (k[0] | k[1]) == 0; }

    static std::uint64_t hash(const Key& key)
    {
        std::uint64_t h = (key[0] ^ (key[1] * 0x9e3779b97f4a7c15ULL)) * 0xbf58476d1ce4e5b9ULL;
        return h ^ (h >> 29);
    }

    // The filter's bit of a hash: from bits that the slot's place does not
    // take, 16 bits to a slot.
    std::size_t bit_of(std::uint64_t h) const { return (h >> 40) & (16 * slots_.size() - 1); }
    bool held(std::uint64_t h) const { return (filter_[bit_of(h) / 64] >> (bit_of(h) % 64)) & 1; }
    void mark(std::uint64_t h) { filter_[bit_of(h) / 64] |= std::uint64_t{1} << (bit_of(h) % 64); }

    void grow()
    {
        std::vector<Slot> slots(slots_.empty() ? 1024 : 2 * slots_.size());
        std::swap(slots, slots_);
        filter_.assign(slots_.size() / 4, 0);
        const std::size_t mask = slots_.size() - 1;
        for (Slot& s : slots) {
            if (is_empty(s.key))
                continue;
            const std::uint64_t h = hash(s.key);
            std::size_t at = h & mask;
            while (!is_empty(slots_[at].key))
                at = (at + 1) & mask;
            slots_[at] = std::move(s);
            mark(h);
        }
    }

    std::vector<Slot> slots_;
    std::vector<std::uint64_t> filter_; // 16 bits a slot
    std::size_t used_ = 0;
};

} // namespace logfile
