// Draws the portrait of the example badge: a made-up person, so the examples carry no real photo.
// Usage: make_badge_photo OUTPUT.png
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace {

// The size applies to the canvas, while the features sit at fixed coordinates around x = 150, half
// this width. A new size would crop or misplace the figure, not scale it.
constexpr int kWidth = 300;
constexpr int kHeight = 360;

// Covers the whole surface, so it has to run before the other drawing functions.
void Background(cairo_t* cr) {
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, kHeight);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.55, 0.75, 0.92);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.20, 0.38, 0.62);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
}

// The outline starts and ends on the bottom edge, so closing it runs along that edge. The collar
// goes on afterwards, over the shirt.
void Shoulders(cairo_t* cr) {
  cairo_move_to(cr, 20, kHeight);
  cairo_curve_to(cr, 30, 270, 90, 245, 150, 245);
  cairo_curve_to(cr, 210, 245, 270, 270, 280, kHeight);
  cairo_close_path(cr);
  cairo_pattern_t* shirt = cairo_pattern_create_linear(0, 245, 0, kHeight);
  cairo_pattern_add_color_stop_rgb(shirt, 0, 0.75, 0.12, 0.15);
  cairo_pattern_add_color_stop_rgb(shirt, 1, 0.45, 0.05, 0.08);
  cairo_set_source(cr, shirt);
  cairo_fill(cr);
  cairo_pattern_destroy(shirt);
  // Collar.
  cairo_move_to(cr, 120, 248);
  cairo_line_to(cr, 150, 290);
  cairo_line_to(cr, 180, 248);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.96, 0.96, 0.94);
  cairo_fill(cr);
}

// Paints from back to front: the face hides the top of the neck, and hair and features go over the
// face.
void Head(cairo_t* cr) {
  // Neck.
  cairo_rectangle(cr, 128, 200, 44, 55);
  cairo_set_source_rgb(cr, 0.86, 0.66, 0.52);
  cairo_fill(cr);
  // Face, lit from the upper left.
  cairo_save(cr);
  // The unit circle becomes an ellipse with radii 62 and 80, spanning x 88 to 212 and y 70 to 230.
  // Cairo keeps the path across the restore, so the gradient below is given in plain canvas
  // coordinates.
  cairo_translate(cr, 150, 150);
  cairo_scale(cr, 62, 80);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_pattern_t* skin = cairo_pattern_create_radial(130, 125, 10, 150, 150, 95);
  cairo_pattern_add_color_stop_rgb(skin, 0, 0.99, 0.85, 0.72);
  cairo_pattern_add_color_stop_rgb(skin, 1, 0.80, 0.58, 0.45);
  cairo_set_source(cr, skin);
  cairo_fill(cr);
  cairo_pattern_destroy(skin);
  // Hair.
  cairo_move_to(cr, 86, 140);
  cairo_curve_to(cr, 80, 60, 150, 45, 190, 62);
  cairo_curve_to(cr, 225, 78, 222, 120, 214, 142);
  cairo_curve_to(cr, 200, 105, 160, 95, 120, 100);
  cairo_curve_to(cr, 100, 105, 92, 120, 86, 140);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.28, 0.17, 0.10);
  cairo_fill(cr);
  // Eyes, brows, mouth.
  cairo_set_source_rgb(cr, 0.15, 0.10, 0.08);
  // Each fill and stroke clears the path, so eye and brow stay separate shapes. For x = 127 the
  // brow runs from 114 to 140.
  for (const double x : {127.0, 173.0}) {
    cairo_arc(cr, x, 148, 5.5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_line_width(cr, 4);
    cairo_move_to(cr, x - 13, 132);
    cairo_curve_to(cr, x - 5, 126, x + 5, 126, x + 13, 132);
    cairo_stroke(cr);
  }
  cairo_set_source_rgb(cr, 0.70, 0.30, 0.30);
  cairo_set_line_width(cr, 4);
  cairo_move_to(cr, 130, 195);
  cairo_curve_to(cr, 140, 206, 160, 206, 170, 195);
  cairo_stroke(cr);
  // The nose is partly transparent, letting the skin shading show through.
  cairo_set_source_rgba(cr, 0.55, 0.35, 0.25, 0.6);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, 150, 155);
  cairo_line_to(cr, 144, 178);
  cairo_line_to(cr, 154, 178);
  cairo_stroke(cr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_badge_photo OUTPUT.png\n");
    return 2;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  Background(cr);
  Shoulders(cr);
  Head(cr);
  cairo_destroy(cr);
  // A surface that could not be created reports its error here too, since cairo turns drawing on
  // it into no-ops.
  const cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "%s: %s\n", argv[1], cairo_status_to_string(status));
    return 1;
  }
  return 0;
}
