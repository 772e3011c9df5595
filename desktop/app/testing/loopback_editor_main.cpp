// `florn-loopback-editor <messages url> <ca file>`: a test program, the
// whole editor as `Florn` runs it, with the design agent's provider client
// aimed at a loopback Messages server that trusts only the given
// certificate. The end-to-end tests of the built-in agent start it in place
// of `Florn`.

#include <csignal>
#include <cstdio>

#include "app/editor_entry_with.hpp"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  if (argc != 3) {
    std::fputs("usage: florn-loopback-editor <messages url> <ca file>\n", stderr);
    return 2;
  }
  florn::app::run_editor_with(florn::app::agent::model_client_factory_at(argv[1], argv[2]));
}
