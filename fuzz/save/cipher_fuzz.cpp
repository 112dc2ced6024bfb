// Stored cipher text of any content: "view", the balance and protected values are read
// back through this decipher, whatever a hand edit left in them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "save/des_cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto bytes = save::cipher::Base64Decode(text);
    if (!bytes) return 0;
    const save::cipher::DesBlock key = {'q', '7', 'R', 'z', '#', 'k', '2', 'W'};
    const save::cipher::DesBlock iv = {0x5A, 0x13, 0xC4, 0x7E, 0x29, 0xB0, 0x66, 0xD1};
    (void)save::cipher::DesCbcDecrypt(*bytes, key, iv);
    return 0;
}
