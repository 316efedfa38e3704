#pragma once

// The one header look of every table: white, a 2 px grey line below, 1 px
// above and to the right, none to the left.
inline const char *const TBL_HEADER_STYLE_SHEET =
    "QHeaderView::section{background-color:white;        border-bottom:2px solid rgb(105, 105, 105);"
    "border-top:1px solid rgb(105, 105, 105);border-left:0px solid rgb(105, 105, 105);"
    "border-right:1px solid rgb(105, 105, 105);}";
