#pragma once
// The class-owner check: the members of a class are defined in the folder (library) whose header
// defines the class, so that no class is spread over two layers or features. Each source that
// defines members of another folder's class is reported once per class, as
// "src/f/x.cpp: defines members of Class, a class of g/".
#include <filesystem>
#include <string>
#include <vector>

std::vector<std::string> checkClassOwners(const std::filesystem::path& root);
