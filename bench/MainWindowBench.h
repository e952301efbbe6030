// The frame of the benchmarks that run the program's own commands: the application and its main
// window up, every message printed instead of shown, the benchmarks run, then everything closed
// and the scratch folder removed.
#pragma once

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/Module1.h"
#include "framework/ui/Application.h"
#include "framework/ui/DialogScript.h"
#include "mainwindow/Window1.h"
#include "movie/Tables.h"

namespace benchmain {

// The scratch folder of one run, `name`-PID in the temporary folder, with its config and bin
// folders: the main window keeps its settings, its log and its temporary movies in config. Qt
// draws off screen unless told otherwise.
inline std::filesystem::path MakeScratchRoot(const std::string& name) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::filesystem::path root = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "config");
  std::filesystem::create_directories(root / "bin");
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  return root;
}

// `prepare` runs once the application is up, before the benchmarks (it makes the photos, opens
// the window, fills the list). `root` is removed at the end.
template <typename Prepare>
int RunWithMainWindow(int argc, char** argv, const std::filesystem::path& root, Prepare&& prepare) {
  fw::Application app(argc, argv);
  app.Start();
  fw::DialogScript::Activate([](const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); });
  Module1::smpte_init();
  prepare();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (Window1* w = Window1::existing()) w->Close();
  app.DoEvents();
  fw::DialogScript::Deactivate();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}

}  // namespace benchmain
