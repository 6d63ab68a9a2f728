#pragma once
// The document types, one row per type number `sign` that has a window: its window code, number
// prefix, title, line reasons, the warehouses it takes goods into and gives them from, whether it
// asks about short stock before saving, its header labels and the colour of its picture.
// Signs without a row (6 to 9, 16 to 18, above 20) have no window and no prefix.

#include <QString>

namespace doctypes {

enum class Kind {
    StockIn,   // goods into the receiving warehouse (in_store_id)
    StockOut,  // goods out of the issuing warehouse (out_store_id)
    Transfer,  // out of the issuing warehouse into the receiving one
    Count,     // the counted warehouse (in_store_id) gets the differences
};

struct DocumentType {
    int sign;
    const char *code;       // the window is TfrmBill_ and the code
    const char *prefix;     // begins each document number of the type
    const char *title;      // window title, action caption and module name
    const char *foundText;  // the type column of the document search
    const char *inReason;   // written into each new line; nullptr: none
    const char *outReason;
    Kind kind;
    // labels of the header editors, nullptr where the type hides the editor
    const char *departLabel;
    const char *personLabel;
    const char *inStoreLabel;
    const char *outStoreLabel;
    const char *partnerLabel;
    unsigned colour;  // 0xRRGGBB, the picture of the action that opens it

    QString windowClass() const { return QStringLiteral("TfrmBill_") + QLatin1String(code); }
    bool takes() const { return kind != Kind::StockOut; }                            // into in_store_id
    bool gives() const { return kind == Kind::StockOut || kind == Kind::Transfer; }  // out of out_store_id
    bool asksStock() const { return gives(); }  // short stock in the issuing warehouse asked before saving
};

struct Range {
    const DocumentType *first, *last;
    const DocumentType *begin() const { return first; }
    const DocumentType *end() const { return last; }
};
// Every type, in the order of the document search's check list.
Range all();

// nullptr for a sign or window class without a type
const DocumentType *bySign(int sign);
const DocumentType *byWindowClass(const QString &cls);

}  // namespace doctypes
