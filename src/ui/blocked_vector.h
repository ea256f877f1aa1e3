// A sequence kept in blocks of a bounded size: reaching an element by its index costs a search
// among the blocks, and inserting or erasing one moves the elements of its block only, not all
// those after it. A list filled one entry at a time at arbitrary places stays near-linear in
// its length, where one vector would move half of itself on every insertion.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ui {

template <class T>
class BlockedVector {
  public:
    // A block is split in two once it holds twice this many elements.
    static constexpr std::size_t kBlockSize = 512;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](std::size_t index) {
        auto [block, offset] = Locate(index);
        return blocks_[block][offset];
    }
    const T& operator[](std::size_t index) const {
        auto [block, offset] = Locate(index);
        return blocks_[block][offset];
    }

    // As operator[], but an index past the end throws std::out_of_range, as a vector's at() does.
    T& at(std::size_t index) {
        if (index >= size_)
            throw std::out_of_range("BlockedVector::at");
        return (*this)[index];
    }
    const T& at(std::size_t index) const {
        if (index >= size_)
            throw std::out_of_range("BlockedVector::at");
        return (*this)[index];
    }

    void clear() {
        blocks_.clear();
        starts_.clear();
        size_ = 0;
    }

    // Replaces every element by `items`, in their order.
    void assign(std::vector<T> items) {
        clear();
        for (std::size_t at = 0; at < items.size(); at += kBlockSize) {
            std::size_t end = std::min(items.size(), at + kBlockSize);
            starts_.push_back(at);
            blocks_.emplace_back(std::make_move_iterator(items.begin() + at),
                                 std::make_move_iterator(items.begin() + end));
        }
        size_ = items.size();
    }

    // Every element, in order, leaving the sequence empty.
    std::vector<T> take() {
        std::vector<T> all;
        all.reserve(size_);
        for (std::vector<T>& block : blocks_) {
            for (T& item : block) all.push_back(std::move(item));
        }
        clear();
        return all;
    }

    // Inserts before the element at `index` (at the end when index is size()).
    void insert(std::size_t index, T item) {
        if (blocks_.empty()) {
            blocks_.emplace_back();
            starts_.push_back(0);
        }
        auto [block, offset] =
            index == size_ ? std::pair{blocks_.size() - 1, blocks_.back().size()} : Locate(index);
        std::vector<T>& b = blocks_[block];
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(offset), std::move(item));
        ++size_;
        for (std::size_t i = block + 1; i < starts_.size(); ++i) ++starts_[i];
        if (b.size() >= 2 * kBlockSize) {
            std::vector<T> upper(std::make_move_iterator(b.begin() + kBlockSize),
                                 std::make_move_iterator(b.end()));
            b.resize(kBlockSize);
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1,
                           std::move(upper));
            starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(block) + 1,
                           starts_[block] + kBlockSize);
        }
    }

    void erase(std::size_t index) {
        auto [block, offset] = Locate(index);
        std::vector<T>& b = blocks_[block];
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(offset));
        --size_;
        for (std::size_t i = block + 1; i < starts_.size(); ++i) --starts_[i];
        if (b.empty()) {
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block));
            starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(block));
        }
    }

    // Visits the elements in order.
    template <class Visit>
    void ForEach(Visit visit) {
        for (std::vector<T>& block : blocks_) {
            for (T& item : block) visit(item);
        }
    }
    template <class Visit>
    void ForEach(Visit visit) const {
        for (const std::vector<T>& block : blocks_) {
            for (const T& item : block) visit(item);
        }
    }

  private:
    // The block holding the element at `index` (below size()), and its place in the block.
    std::pair<std::size_t, std::size_t> Locate(std::size_t index) const {
        auto after = std::upper_bound(starts_.begin(), starts_.end(), index);
        std::size_t block = static_cast<std::size_t>(after - starts_.begin()) - 1;
        return {block, index - starts_[block]};
    }

    std::vector<std::vector<T>> blocks_;  // none empty
    std::vector<std::size_t> starts_;     // the index of each block's first element
    std::size_t size_ = 0;
};

}  // namespace ui
