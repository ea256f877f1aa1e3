// The song list: it keeps the current Book's song names in ascending byte order.
#pragma once

#include <string>

#include "ui/list_box.h"

class CSongListBox : public ui::ListBox {
  public:
    // Inserts the name before the first entry that is greater than or equal to it, comparing
    // bytes as unsigned values (digits before capitals before small letters, "B" before "a");
    // returns its index.
    int InsertSorted(const std::string& name);
};
