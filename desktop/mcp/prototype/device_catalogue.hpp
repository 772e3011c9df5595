#pragma once
// `device_catalogue`: list_devices' answer, built from the domain's device
// models without the editor: for each model its id, name, kind, screen,
// cut-out, home indicator, side buttons and finishes.

#include <asio/awaitable.hpp>

#include "base/json/value.hpp"

namespace florn::mcp {
class McpServer;
}

namespace florn::mcp::prototype {

// {"devices": [one object per model, in catalogue order]}. Numbers are the
// doubles of the models' single-precision values. The same value on every
// call; never fails.
json::Value device_catalogue();

// list_devices' handler: the catalogue as the tool result. Takes no lock
// and needs no editor.
asio::awaitable<json::Value> list_devices(McpServer& server, json::Value arguments);

}  // namespace florn::mcp::prototype
