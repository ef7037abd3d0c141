#pragma once
// A board's entries in their order, as ids, with the place of any of them:
// the ids lie in blocks of at most BLOCK, so that an insert or an erase
// moves at most one block and a place is the sizes of the blocks before it
// plus a search inside one. The order is the caller's (less, given at each
// call, must be the same strict order every time). Not for several threads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class RankedList {
public:
    static constexpr std::size_t BLOCK = 1024;

    std::size_t size() const { return total; }

    // The count of ids placed before a key: those for which before(id) holds
    // (before must hold for a prefix of the order).
    template <class Before> std::size_t countBefore(Before before) const {
        std::size_t count = 0;
        const std::size_t b = blockOf(before);
        for (std::size_t i = 0; i < b; ++i)
            count += blocks[i].size();
        if (b < blocks.size()) {
            const std::vector<std::uint32_t>& block = blocks[b];
            count += static_cast<std::size_t>(std::partition_point(block.begin(), block.end(), before) -
                                              block.begin());
        }
        return count;
    }

    // Adds id, not in the list, at its place.
    template <class Less> void insert(std::uint32_t id, Less less) {
        auto before = [&](std::uint32_t other) { return less(other, id); };
        if (blocks.empty())
            blocks.emplace_back();
        std::size_t b = blockOf(before);
        if (b == blocks.size())
            --b; // past every block's last id: the end of the last block
        std::vector<std::uint32_t>& block = blocks[b];
        block.insert(std::partition_point(block.begin(), block.end(), before), id);
        ++total;
        if (block.size() > BLOCK) {
            std::vector<std::uint32_t> upper(block.begin() + static_cast<std::ptrdiff_t>(block.size() / 2),
                                             block.end());
            block.resize(block.size() / 2);
            blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
        }
    }

    // Takes id, which the list holds at its place under less, out.
    template <class Less> void erase(std::uint32_t id, Less less) {
        auto before = [&](std::uint32_t other) { return less(other, id); };
        const std::size_t b = blockOf(before);
        if (b == blocks.size())
            return;
        std::vector<std::uint32_t>& block = blocks[b];
        const auto at = std::partition_point(block.begin(), block.end(), before);
        if (at == block.end() || *at != id)
            return;
        block.erase(at);
        --total;
        if (block.empty() && blocks.size() > 1)
            blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(b));
    }

    // Calls each(id) for up to count ids from place from on, in order.
    template <class Each> void forRange(std::size_t from, std::size_t count, Each each) const {
        std::size_t b = 0;
        while (b < blocks.size() && from >= blocks[b].size())
            from -= blocks[b++].size();
        for (; b < blocks.size() && count > 0; ++b, from = 0)
            for (std::size_t i = from; i < blocks[b].size() && count > 0; ++i, --count)
                each(blocks[b][i]);
    }

    // Replaces the list by ids, which are in order already.
    void assign(const std::vector<std::uint32_t>& ids) {
        blocks.clear();
        for (std::size_t at = 0; at < ids.size(); at += BLOCK / 2)
            blocks.emplace_back(ids.begin() + static_cast<std::ptrdiff_t>(at),
                                ids.begin() +
                                    static_cast<std::ptrdiff_t>(std::min(ids.size(), at + BLOCK / 2)));
        total = ids.size();
    }

private:
    // The first block whose last id is not before the key: the key's place
    // is in it (blocks.size() when every id is before the key).
    template <class Before> std::size_t blockOf(Before before) const {
        return static_cast<std::size_t>(std::partition_point(blocks.begin(), blocks.end(),
                                                             [&](const std::vector<std::uint32_t>& block) {
                                                                 return block.empty() || before(block.back());
                                                             }) -
                                        blocks.begin());
    }

    std::vector<std::vector<std::uint32_t>> blocks;
    std::size_t total = 0;
};
