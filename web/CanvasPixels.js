// The canvas's pixels as the page chooses them: the browser's own answers replaced
// where the page has its say (linked with --js-library, so SDL's video code asks here).
mergeInto(LibraryManager.library, {
  // Canvas pixels per CSS pixel: the page's quality setting (Module.pixelRatio), which
  // may draw fewer pixels than the device has and let the browser scale them up to
  // fill the canvas; the device's ratio where the page sets none.
  emscripten_get_device_pixel_ratio__sig: 'd',
  emscripten_get_device_pixel_ratio: function() {
    var chosen = Module['pixelRatio'];
    if (typeof chosen === 'function') chosen = chosen();
    if (typeof chosen === 'number' && isFinite(chosen) && chosen > 0) return Math.min(chosen, 8);
    return (typeof devicePixelRatio === 'number' && devicePixelRatio) || 1.0;
  },
  // An element's size in CSS pixels. The canvas turned a quarter on an upright phone
  // (Module.canvasTurned) keeps its own landscape size: the box it covers on the page
  // is upright, with width and height swapped.
  emscripten_get_element_css_size__sig: 'iiii',
  emscripten_get_element_css_size__deps: ['$findEventTarget', '$getBoundingClientRect'],
  emscripten_get_element_css_size: function(target, width, height) {
    target = target ? findEventTarget(target) : Module['canvas'];
    if (!target) return {{{ cDefine('EMSCRIPTEN_RESULT_UNKNOWN_TARGET') }}};
    var rect = getBoundingClientRect(target);
    var w = rect.width, h = rect.height;
    var turned = Module['canvasTurned'];
    if (typeof turned === 'function') turned = turned();
    if (target === Module['canvas'] && turned) {
      w = rect.height;
      h = rect.width;
    }
    {{{ makeSetValue('width', '0', 'w', 'double') }}};
    {{{ makeSetValue('height', '0', 'h', 'double') }}};
    return {{{ cDefine('EMSCRIPTEN_RESULT_SUCCESS') }}};
  },
});
