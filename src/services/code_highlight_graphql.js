// A GraphQL grammar for the highlighter, which ships none: keywords,
// strings, comments, $variables, @directives and numbers.
hljs.registerLanguage('graphql', function (hljs) {
  return {
    aliases: ['gql'],
    keywords: {
      keyword: 'query mutation subscription fragment on type interface union enum input ' +
               'scalar schema extend implements directive repeatable',
      literal: 'true false null'
    },
    contains: [
      hljs.HASH_COMMENT_MODE,
      { className: 'string', begin: '"""', end: '"""' },
      hljs.QUOTE_STRING_MODE,
      { className: 'variable', begin: '\\$[A-Za-z_][A-Za-z0-9_]*' },
      { className: 'meta', begin: '@[A-Za-z_][A-Za-z0-9_]*' },
      { className: 'number', begin: '-?\\b\\d+(\\.\\d+)?([eE][+-]?\\d+)?\\b', relevance: 0 }
    ]
  };
});
