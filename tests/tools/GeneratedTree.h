#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

// The asset tree these tests look at: generated once per test run into a
// temporary folder by the real generator executable, removed at exit.
namespace generated_tree {

const std::filesystem::path& root();
const nlohmann::json& manifest();
std::filesystem::path manifestFile();

// Runs the generator; returns its exit status and, when asked, its output.
int runGenerator(const std::filesystem::path& out, const std::string& extraArgs, std::string* output = nullptr,
                 const std::filesystem::path& manifest = manifestFile());

std::string readAll(const std::filesystem::path& file);
// A fresh empty folder below the run's scratch folder.
std::filesystem::path scratchFolder(const std::string& name);

}  // namespace generated_tree
