// The smallest Qt Widgets program that shows a window: the yardstick of the window start-up
// benchmark.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel window("墨川输入法");
  window.resize(400, 300);
  window.show();
  return app.exec();
}
