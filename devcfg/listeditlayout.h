#pragma once

// The button rows the two list editors (names, enumeration) share: Add and
// Remove above the table, OK and Cancel under it, one at each end.

class QHBoxLayout;
class QPushButton;
class QWidget;

// A 110 x 30 green button with the text of message nMsgID; never the default.
QPushButton *NewListEditButton(int nMsgID, QWidget *pParent);

// pLeft at the left end and pRight at the right end of a row without margins.
QHBoxLayout *NewListEditButtonRow(QPushButton *pLeft, QPushButton *pRight);
