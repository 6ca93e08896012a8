// Writes the movie fuzzer's seeds into the folder given: small movies with
// every tag and record the reader takes (both file forms).
#include "tools/mkassets/swf_writer.h"

#include <filesystem>
#include <fstream>

using swfw::Matrix;
using swfw::MovieWriter;
using swfw::ShapeBuilder;

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::filesystem::create_directories(argv[1]);
  auto save = [&](const char* name, const MovieWriter& w, bool compress) {
    std::ofstream f(std::string(argv[1]) + "/" + name, std::ios::binary | std::ios::trunc);
    auto bytes = w.Finish(compress);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  std::unique_ptr<Texture> picture(Texture::Create(6, 5, 0x80FF8040));
  picture->FillRect(1, 1, 3, 2, 0xFF2040C0);

  MovieWriter shapes(40, 30, 10);
  ShapeBuilder s;
  s.Rect(2, 2, 10, 8, s.SolidFill(0xFFFF0000));
  s.Circle(25, 15, 9, s.SolidFill(0x8000FF00));
  uint16_t id = shapes.AddShape(s);
  shapes.Label("one");
  shapes.Place(1, id, Matrix::Rotate(0.3, 4, 2), 200);
  shapes.Command("go", "x");
  shapes.ShowFrame();
  shapes.Move(1, Matrix::Scale(1.5));
  shapes.GotoFrame(0);
  shapes.ShowFrame();
  save("shapes.swf", shapes, false);
  save("shapes_z.swf", shapes, true);

  MovieWriter bitmaps(40, 30, 24);
  uint16_t lossless = bitmaps.AddBitmap(*picture);
  uint16_t opaque = bitmaps.AddBitmap(*picture, false);
  uint16_t table = bitmaps.AddPalettedBitmap(2, 2, {0xFF000000, 0x80FFFFFF}, {0, 1, 1, 0}, true);
  uint16_t jpeg = bitmaps.AddJpeg(*picture, true);
  ShapeBuilder b;
  b.Rect(0, 0, 6, 5, b.BitmapFill(lossless, true));
  b.Rect(8, 0, 12, 10, b.BitmapFill(opaque, false, Matrix::Scale(2, 8, 0)));
  b.Rect(0, 12, 4, 4, b.BitmapFill(table, false));
  b.Rect(20, 12, 6, 5, b.BitmapFill(jpeg, true, Matrix::Rotate(0.5, 20, 12)));
  bitmaps.Place(1, bitmaps.AddShape(b));
  bitmaps.ShowFrame();
  bitmaps.Remove(1);
  bitmaps.Stop();
  bitmaps.ShowFrame();
  save("bitmaps.swf", bitmaps, true);
  return 0;
}
