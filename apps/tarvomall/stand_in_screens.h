#pragma once
// Stand-ins for the intro pages and the five-tab root, which the shell's own code does not build
// yet: the launch shows these until the real ones are registered (the intro pages by class name,
// the tab root through the application delegate's builder).
namespace tarvomall {

// Installs each stand-in whose real screen is not there. Call before mall::setUpClient(), whose
// tab-root builder, once there is one, replaces the stand-in's.
void installStandInScreens();

}  // namespace tarvomall
