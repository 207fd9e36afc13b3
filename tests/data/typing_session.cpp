// Deploys nothing: types into an engine session over a deployed user folder with the
// engine's log at its defaults (every level, into $TMPDIR), and prints the first candidate
// or the commit of each case, one a line:
//   tovir_typing_session USER_DIR SHARED_DIR [SCHEMA KEYS OPTIONS]...
// OPTIONS is "-" or a comma-separated list of switch=0 or switch=1.
#include <rime_api.h>

#include <cstdio>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3 || (argc - 3) % 3 != 0) {
    std::fprintf(stderr, "usage: %s USER_DIR SHARED_DIR [SCHEMA KEYS OPTIONS]...\n", argv[0]);
    return 2;
  }
  RimeApi* api = rime_get_api();
  RIME_STRUCT(RimeTraits, traits);
  traits.user_data_dir = argv[1];
  traits.shared_data_dir = argv[2];
  traits.distribution_name = "墨川输入法";
  traits.distribution_code_name = "TovirInput";
  traits.distribution_version = "";
  traits.app_name = "rime.tovir_typing_session";
  api->setup(&traits);
  api->initialize(&traits);
  int rc = 0;
  for (int i = 3; i + 2 < argc; i += 3) {
    RimeSessionId session = api->create_session();
    if (!session || !api->select_schema(session, argv[i])) {
      std::printf("no schema %s\n", argv[i]);
      rc = 1;
      if (session) api->destroy_session(session);
      continue;
    }
    std::istringstream options(argv[i + 2]);
    std::string option;
    while (std::getline(options, option, ',')) {
      size_t equal = option.find('=');
      if (equal == std::string::npos) continue;
      api->set_option(session, option.substr(0, equal).c_str(), option.substr(equal + 1) == "1");
    }
    api->simulate_key_sequence(session, argv[i + 1]);
    std::string shown;
    RIME_STRUCT(RimeCommit, commit);
    if (api->get_commit(session, &commit)) {
      shown = commit.text ? commit.text : "";
      api->free_commit(&commit);
    } else {
      RIME_STRUCT(RimeContext, context);
      if (api->get_context(session, &context)) {
        if (context.menu.num_candidates > 0) shown = context.menu.candidates[0].text;
        api->free_context(&context);
      }
    }
    std::printf("%s\n", shown.c_str());
    api->destroy_session(session);
  }
  api->finalize();
  return rc;
}
