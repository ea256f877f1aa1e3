#include "app/songListBox.h"

int CSongListBox::InsertSorted(const std::string& name) {
    // The list is only ever written through this function, so it is in order and the first
    // entry not less than the name can be found by halving. std::string compares bytes as
    // unsigned values, as the order asks.
    int low = 0, high = Count();
    while (low < high) {
        int mid = low + (high - low) / 2;
        if (TextAt(mid) < name) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return Insert(low, name);
}
