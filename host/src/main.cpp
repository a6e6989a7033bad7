/*
 * Builds the GTK backend and the application, with the embedded assets and a data folder named by
 * the application id inside the user's data folder. Any exception is printed and ends the run with
 * 1.
 */
#include "app/application.h"
#include "assets/asset_table.h"
#include "backend/gtk/gtk_backend.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
  try {
    const std::string id(dasompan::app::kApplicationId);
    dasompan::backend::gtk::GtkBackend backend(id);
    dasompan::app::Application application(backend, dasompan::assets::AssetTable::embedded(),
                                           backend.user_data_folder() / id);
    return backend.run(application, argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "다솜판 실행 실패: %s\n", error.what());
    return 1;
  }
}
