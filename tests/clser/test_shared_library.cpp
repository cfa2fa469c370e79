// The shipped library, loaded by file name as a Camera Link application does,
// with its real libusb board layer on a machine that has no board.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

using InitFn = int32_t (*)(uint32_t, void **);

class SharedLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // No bitstream folder either: nothing may be taken from the machine.
        unsetenv("QSD640CU2_HAP_PATH");
        handle_ = dlopen(CLSER_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
    void TearDown() override {
        if (handle_ != nullptr) dlclose(handle_);
    }
    void *symbol(const char *name) { return dlsym(handle_, name); }

    void *handle_ = nullptr;
};

}  // namespace

TEST_F(SharedLibrary, ExportsTheSerialFunctions) {
    for (const char *name : {"clSerialInit", "clSerialRead", "clSerialWrite", "clSerialClose", "GetPortStatus"})
        EXPECT_NE(symbol(name), nullptr) << name;
    // The board layer stays inside.
    EXPECT_EQ(symbol("_ZN5clser12openUsbBoardEhRi"), nullptr);
}

TEST_F(SharedLibrary, InitWithoutBoardFails) {
    // Either libusb cannot start here (no USB file system in a container) or
    // it finds no board; both must end in -1 with a null reference.
    auto init = reinterpret_cast<InitFn>(symbol("clSerialInit"));
    ASSERT_NE(init, nullptr);
    for (uint32_t index : {0u, 1u}) {
        void *ref = reinterpret_cast<void *>(0x1);
        EXPECT_EQ(init(index, &ref), -1) << "index " << index;
        EXPECT_EQ(ref, nullptr) << "index " << index;
    }
}
