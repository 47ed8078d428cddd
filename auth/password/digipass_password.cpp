#include "auth/password/password.h"

int GenerateDigipassPassword(uint32_t, uint32_t) {
    return 1;
}
