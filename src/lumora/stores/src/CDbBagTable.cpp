#include "lumora/stores/CDbBagTable.h"

// Until the bag database exists the bag is empty.
int CDbBagTable::getBagDetail(int, tBagItemInfo&) { return -1; }
