// Placeholder until the window front end lands.
namespace eng_sdl_placeholder {}
