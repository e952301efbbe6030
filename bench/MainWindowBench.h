// The frame of the benchmarks that run the program's own commands: the application and its main
// window up, every message printed instead of shown, the benchmarks run, then everything closed
// and the scratch folder removed.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/Module1.h"
#include "framework/ui/Application.h"
#include "framework/ui/DialogScript.h"
#include "mainwindow/Window1.h"
#include "movie/Tables.h"

namespace benchmain {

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
