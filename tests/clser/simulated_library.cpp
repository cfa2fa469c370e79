// The Camera Link serial library with a simulated board, and a 640-family camera
// behind it, in place of the USB board layer. Built under the shipped library's
// file name into a folder of its own, so that programs that find Camera Link
// libraries on a search path reach the simulated camera as a frame grabber port.
#include "board.h"
#include "pic640.h"
#include "sim_board.h"

#include <memory>

namespace {

struct SimulatedGrabber {
    kvsim::Pic640 camera{18};
    std::shared_ptr<clser::sim::SimBoard> board = std::make_shared<clser::sim::SimBoard>(&camera);
    SimulatedGrabber() {
        board->setStatusTop(0xA0);  // FPGA already configured: no bitstream needed
        clser::setBoardOpener(clser::sim::simOpener(board));
    }
};

SimulatedGrabber grabber;

}  // namespace
