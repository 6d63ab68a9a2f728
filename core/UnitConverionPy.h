#pragma once
// Pinyin initials of GB2312 text as carried by code page 936 (GBK).

#include <QByteArray>

// Letter of one two-byte character: an upper-case letter, a blank, or 0 when it has none.
char getPinyinLetter(unsigned char lead, unsigned char trail);

// Bytes below A0 are kept, each first- or second-level GB2312 character becomes its letter (or a
// blank), other two-byte characters are dropped; a single last byte is kept whatever it is.
QByteArray getPinyinInitials(const QByteArray &gbk);
