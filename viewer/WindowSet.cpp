/*
 * Makes no window from an item: it returns null for any item.
 */
#include "Unit1.h"

TForm1* TForm1::NewWindowFromItem(const QString& Item) {
    Q_UNUSED(Item);
    return nullptr;
}
