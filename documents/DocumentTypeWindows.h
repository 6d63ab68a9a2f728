/*
 * Declares the window driven by a document-type row, plus one thin subclass per sign so that each
 * window can be created with just a parent. The base constructor copies the row's labels into the
 * header, init picks the newest document of that sign, and opendata opens it.
 */
#pragma once
// The document type windows: the document window with the title, header editors and sign of one
// row of the document types (core/DocumentTypes.h); each opens on the newest document of its type.
// The stock count (uBill_KCPD.h) adds its own entry and line arithmetic.

#include "uBaseBill.h"

// Replaces the base window's fixed captions and header editors with those of its type row.
class TfrmTypeBill : public TfrmBaseBill {
    Q_OBJECT
public:
    TfrmTypeBill(int typeSign, QWidget *parent);
    void init() override;
    void opendata() override;

    // Bound once in the constructor to the row for the sign. typeSign must be a sign that bySign
    // finds, since its result is dereferenced.
    const doctypes::DocumentType &type;
};

class TfrmBill_CGYK : public TfrmTypeBill {
    Q_OBJECT
public:
    // Each subclass only fixes the sign (0 to 5, 10 to 15, and 19 for TfrmBill_CKDB), and the
    // window's title, editors and newest document all follow from that sign's row.
    explicit TfrmBill_CGYK(QWidget *parent = nullptr) : TfrmTypeBill(0, parent) {}
};
class TfrmBill_XSYK : public TfrmTypeBill {
    Q_OBJECT
public:
    explicit TfrmBill_XSYK(QWidget *parent = nullptr) : TfrmTypeBill(1, parent) {}
};
class TfrmBill_SCYK : public TfrmTypeBill {
    Q_OBJECT
public:
    explicit TfrmBill_SCYK(QWidget *parent = nullptr) : TfrmTypeBill(2, parent) {}
};
class TfrmBill_LLYK : public TfrmTypeBill {
    Q_OBJECT
public:
    explicit TfrmBill_LLYK(QWidget *parent = nullptr) : TfrmTypeBill(3, parent) {}
};
class TfrmBill_JHYK : public TfrmTypeBill {
    Q_OBJECT
public:
    explicit TfrmBill_JHYK(QWidget *parent = nullptr) : TfrmTypeBill(4, parent) {}
};
class TfrmBill_HHYK : public TfrmTypeBill {
    Q_OBJECT
public:
    explicit TfrmBill_HHYK(QWidget *parent = nullptr) : TfrmTypeBill(5, parent) {}
};
class TfrmBill_CGTK : public TfrmTypeBill {
    Q_OBJECT
public:
    explicit TfrmBill_CGTK(QWidget *parent = nullptr) : TfrmTypeBill(10, parent) {}
};
class TfrmBill_XSCK : public TfrmTypeBill {
    Q_OBJECT
public:
    explicit TfrmBill_XSCK(QWidget *parent = nullptr) : TfrmTypeBill(11, parent) {}
};
class TfrmBill_SCCK : public TfrmTypeBill {
    Q_OBJECT
public:
    explicit TfrmBill_SCCK(QWidget *parent = nullptr) : TfrmTypeBill(12, parent) {}
};
class TfrmBill_LLCK : public TfrmTypeBill {
    Q_OBJECT
public:
    explicit TfrmBill_LLCK(QWidget *parent = nullptr) : TfrmTypeBill(13, parent) {}
};
class TfrmBill_HHCK : public TfrmTypeBill {
    Q_OBJECT
public:
    explicit TfrmBill_HHCK(QWidget *parent = nullptr) : TfrmTypeBill(14, parent) {}
};
class TfrmBill_JHCK : public TfrmTypeBill {
    Q_OBJECT
public:
    explicit TfrmBill_JHCK(QWidget *parent = nullptr) : TfrmTypeBill(15, parent) {}
};
class TfrmBill_CKDB : public TfrmTypeBill {
    Q_OBJECT
public:
    explicit TfrmBill_CKDB(QWidget *parent = nullptr) : TfrmTypeBill(19, parent) {}
};
