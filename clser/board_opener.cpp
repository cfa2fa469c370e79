/*
 * Holds the process-wide board opener in a function-local static that starts as openUsbBoard; an
 * empty replacement restores it.
 */
#include "board.h"
#include "usb_board.h"

namespace clser {

namespace {

BoardOpener &installed() {
    static BoardOpener opener = openUsbBoard;
    return opener;
}

}  // namespace

const BoardOpener &boardOpener() { return installed(); }

void setBoardOpener(BoardOpener opener) {
    installed() = opener ? std::move(opener) : BoardOpener(openUsbBoard);
}

}  // namespace clser
