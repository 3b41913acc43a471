// Helpers shared by the unit tests.
#pragma once

#include <string>

#include "shell/Exception.h"

namespace Morvel {

/// The message of the Exception that the action throws, or "<nothing thrown>".
template <typename F>
std::string thrown_message(F action) {
    try {
        action();
    } catch (Exception* e) {
        std::string message = e->get();
        delete e;
        return message;
    }
    return "<nothing thrown>";
}

}  // namespace Morvel
