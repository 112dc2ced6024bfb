#pragma once
// Registers the components of the settings screens and their methods callable by name (widget
// events of the content files, delayed calls). Safe to call more than once.
namespace settings {

void RegisterComponents();

}  // namespace settings
